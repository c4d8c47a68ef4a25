/*
 * Looks resources up by a linear search over two lists: the program's table, borrowed as a pointer
 * and count, and a growing list of the platform's own. Lookups by name go through the program's
 * table first, so its entry wins when both hold the same type and name.
 */
#include "platform/kernel/resource_table.h"

#include <cstring>
#include <strings.h>

#include <vector>

namespace platform {
namespace {
const ResourceEntry* gEntries = nullptr;
std::size_t gCount = 0;

// The platform's own resources (the file picker's template), found after the program's.
std::vector<ResourceEntry>& platformEntries() {
  // Built on first use, so it is ready even for a call made during static initialisation.
  static std::vector<ResourceEntry> entries;
  return entries;
}

bool matches(const ResourceEntry& entry, const char* type, const char* name) {
  return strcasecmp(entry.type, type) == 0 && strcasecmp(entry.name, name) == 0;
}
}  // namespace

void addPlatformResource(const ResourceEntry& entry) {
  for (const ResourceEntry& e : platformEntries())
    if (matches(e, entry.type, entry.name)) return;
  // Growth may move the entries, so a pointer found earlier in this list holds only until the next
  // addition.
  platformEntries().push_back(entry);
}

void registerResourceTable(const ResourceEntry* entries, std::size_t count) {
  // Only the pointer is kept: the array must outlive every lookup, and a second call replaces the
  // first table.
  gEntries = entries;
  gCount = count;
}

// Names and types match regardless of letter case, as resource names always have.
const ResourceEntry* findResourceEntry(const char* type, const char* name) {
  // strcasecmp needs real strings, so a null type or name finds nothing.
  if (type == nullptr || name == nullptr) return nullptr;
  for (std::size_t i = 0; i < gCount; ++i) {
    if (matches(gEntries[i], type, name)) return &gEntries[i];
  }
  for (const ResourceEntry& e : platformEntries())
    if (matches(e, type, name)) return &e;
  return nullptr;
}

void forEachResource(const char* type, const std::function<void(const ResourceEntry&)>& visit) {
  for (std::size_t i = 0; i < gCount; ++i) {
    if (strcasecmp(gEntries[i].type, type) == 0) visit(gEntries[i]);
  }
  for (const ResourceEntry& e : platformEntries())
    if (strcasecmp(e.type, type) == 0) visit(e);
}

const ResourceEntry* resourceEntryAt(const void* data) {
  for (std::size_t i = 0; i < gCount; ++i) {
    // Compares addresses, not contents, and only in the program's table; a pointer into the middle
    // of an image gives null.
    if (gEntries[i].data == data) return &gEntries[i];
  }
  return nullptr;
}

}  // namespace platform
