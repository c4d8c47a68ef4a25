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

// The least percent of free open-file slots the kernel can show while `maximum` is the
// limit of /proc/sys/fs/file-nr on a machine with `memTotalKB` of memory. Every open file
// holds a kernel structure of a few hundred bytes, so fewer than 8 per KB of memory are
// ever open, and the kernel's count is off by less than 2^28 (its per-CPU parts). With
// the default limit of 64-bit kernels (2^63 - 1) that is 99: the file pool can only be
// the scarcest while the other two are at 99 or more, and is not read otherwise.
int leastFileSlotsPercentFree(std::uint64_t maximum, std::uint64_t memTotalKB);

// Percent free (0..100) of the scarcest system pool: available memory against total
// memory, free thread slots, free open-file slots. A pool that cannot be read does not
// count; when none can be read the answer is 100.
int readFreeResourcesPercent();

}  // namespace platform
