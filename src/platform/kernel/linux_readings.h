// Readings of the running Linux system behind GetFreeSpace and GetFreeSystemResources.
// The /proc files stay open and are read with one pread() into a fixed buffer, so a
// reading taken every second allocates nothing; /proc/meminfo is read once for both
// figures of a tick, and the thread count comes from sysinfo(2).
#pragma once

#include <cstdint>

namespace platform {

// The lines of /proc/meminfo text the readings use, in kB. The scan looks at each line's
// first bytes only and stops once both are found (the first and third lines on current
// kernels); a line that is missing or has no number leaves its flag false.
struct MeminfoFigures {
  bool haveTotal = false;
  bool haveAvailable = false;
  std::uint64_t totalKB = 0;
  std::uint64_t availableKB = 0;
};
MeminfoFigures scanMeminfo(const char* text);

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t readMemAvailableBytes();

// Percent free (0..100) of the scarcest system pool: available memory against total
// memory, free thread slots, free open-file slots. A pool that cannot be read does not
// count; when none can be read the answer is 100.
int readFreeResourcesPercent();

}  // namespace platform
