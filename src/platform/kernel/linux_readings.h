// Readings of the running Linux system behind GetFreeSpace and GetFreeSystemResources.
// Each call reads /proc afresh with one read() into a stack buffer, so a reading taken
// every second allocates nothing.
#pragma once

#include <cstdint>

namespace platform {

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t readMemAvailableBytes();

// Percent free (0..100) of the scarcest system pool: available memory against total
// memory, free thread slots, free open-file slots. A pool that cannot be read does not
// count; when none can be read the answer is 100.
int readFreeResourcesPercent();

}  // namespace platform
