#include "platform/kernel/resource_table.h"

#include <cstring>
#include <strings.h>

namespace platform {
namespace {
const ResourceEntry* gEntries = nullptr;
std::size_t gCount = 0;
}  // namespace

void registerResourceTable(const ResourceEntry* entries, std::size_t count) {
  gEntries = entries;
  gCount = count;
}

// Names and types match regardless of letter case, as resource names always have.
const ResourceEntry* findResourceEntry(const char* type, const char* name) {
  if (type == nullptr || name == nullptr) return nullptr;
  for (std::size_t i = 0; i < gCount; ++i) {
    if (strcasecmp(gEntries[i].type, type) == 0 && strcasecmp(gEntries[i].name, name) == 0) {
      return &gEntries[i];
    }
  }
  return nullptr;
}

const ResourceEntry* resourceEntryAt(const void* data) {
  for (std::size_t i = 0; i < gCount; ++i) {
    if (gEntries[i].data == data) return &gEntries[i];
  }
  return nullptr;
}

}  // namespace platform
