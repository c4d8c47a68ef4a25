// The program's resources as the platform sees them: a table of typed, named byte
// images that the program hands over once at start (see src/resources).
// FindResource/LoadResource/LockResource and LoadIcon look them up here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct ResourceEntry {
  const char* type;  // "WAVE", "ICON", ...
  const char* name;  // "BANG", "ZOZIR", ...
  const std::uint8_t* data;
  std::size_t size;
};

// Icons are stored as a 32-bit little-endian width, height, then width*height
// 0x00RRGGBB pixels, top row first.
void registerResourceTable(const ResourceEntry* entries, std::size_t count);
const ResourceEntry* findResourceEntry(const char* type, const char* name);
// A resource of the platform itself (names starting with "#", which the program's never
// do); looked up after the program's table. Adding the same type and name again does
// nothing.
void addPlatformResource(const ResourceEntry& entry);
// Every entry of a type, the program's first.
void forEachResource(const char* type, const std::function<void(const ResourceEntry&)>& visit);
// The entry whose image starts at data, or null.
const ResourceEntry* resourceEntryAt(const void* data);

}  // namespace platform
