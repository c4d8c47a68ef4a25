// The resource calls over the program's resource table. A located resource (HRSRC) is
// a small number naming a table entry; loading it gives a memory handle (HGLOBAL) that
// stands for the entry's image until FreeResource. The images are constant data built
// into the program, so nothing is copied and locking is just handing out the pointer.
// The instance argument is ignored: there is one program and one table.
#include <array>
#include <vector>

#include "platform/kernel/resource_table.h"
#include "platform/win16.h"

namespace {

// Handle ranges of their own, so a resource handle is never mistaken for another kind.
constexpr HANDLE kFirstResourceHandle = 0x6000;
constexpr HANDLE kFirstMemoryHandle = 0x7000;
// Bounds the memory handles alive at once: a program that never frees gets 0, not an
// ever-growing table.
constexpr std::size_t kMaxMemoryHandles = 256;

std::vector<const platform::ResourceEntry*>& locatedEntries() {
  static std::vector<const platform::ResourceEntry*> entries;
  return entries;
}

std::array<const platform::ResourceEntry*, kMaxMemoryHandles>& memorySlots() {
  static std::array<const platform::ResourceEntry*, kMaxMemoryHandles> slots{};
  return slots;
}

const platform::ResourceEntry* entryOf(HRSRC resource) {
  const auto& entries = locatedEntries();
  if (resource < kFirstResourceHandle) return nullptr;
  const std::size_t index = resource - kFirstResourceHandle;
  return index < entries.size() ? entries[index] : nullptr;
}

const platform::ResourceEntry** slotOf(HGLOBAL memory) {
  if (memory < kFirstMemoryHandle) return nullptr;
  const std::size_t index = memory - kFirstMemoryHandle;
  if (index >= kMaxMemoryHandles || memorySlots()[index] == nullptr) return nullptr;
  return &memorySlots()[index];
}

}  // namespace

// The same resource always gets the same handle, so repeated lookups (one per chime)
// do not use up handles.
HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type) {
  const platform::ResourceEntry* entry = platform::findResourceEntry(type, name);
  if (entry == nullptr) return 0;
  auto& entries = locatedEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == entry) return static_cast<HRSRC>(kFirstResourceHandle + i);
  }
  if (entries.size() >= kFirstMemoryHandle - kFirstResourceHandle) return 0;
  entries.push_back(entry);
  return static_cast<HRSRC>(kFirstResourceHandle + entries.size() - 1);
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
  const platform::ResourceEntry* entry = entryOf(resource);
  if (entry == nullptr) return 0;
  auto& slots = memorySlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == nullptr) {
      slots[i] = entry;
      return static_cast<HGLOBAL>(kFirstMemoryHandle + i);
    }
  }
  return 0;
}

// The images are read-only; the classic call hands out a plain pointer all the same.
void* LockResource(HGLOBAL memory) {
  const platform::ResourceEntry* const* slot = slotOf(memory);
  if (slot == nullptr) return nullptr;
  return const_cast<std::uint8_t*>((*slot)->data);
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  const platform::ResourceEntry* entry = entryOf(resource);
  return entry != nullptr ? static_cast<DWORD>(entry->size) : 0;
}

// Nothing is really locked, so unlocking only checks the handle.
BOOL GlobalUnlock(HGLOBAL memory) { return slotOf(memory) != nullptr ? TRUE : FALSE; }

BOOL FreeResource(HGLOBAL memory) {
  const platform::ResourceEntry** slot = slotOf(memory);
  if (slot == nullptr) return FALSE;
  *slot = nullptr;
  return TRUE;
}
