// Readings of the live system: their ranges, and that they follow the system.
#include "platform/kernel/linux_readings.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(LinuxReadings, MemAvailableMatchesMeminfo) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit && key != "MemAvailable:") {
  }
  ASSERT_EQ(key, "MemAvailable:");
  std::uint64_t bytes = readMemAvailableBytes();
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(bytes % 1024, 0u);
  // Memory moves between two reads; a tenth of it is far beyond what a test sees move.
  double expected = static_cast<double>(kilobytes) * 1024.0;
  EXPECT_NEAR(static_cast<double>(bytes), expected, expected / 10);
}

TEST(LinuxReadings, FreeResourcesIsAPercentNoHigherThanFreeMemory) {
  std::ifstream meminfo("/proc/meminfo");
  std::uint64_t total = 0;
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit)
    if (key == "MemTotal:") total = value;
  ASSERT_GT(total, 0u);
  int percent = readFreeResourcesPercent();
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  // The scarcest pool is at most as free as memory is.
  int memoryPercent = static_cast<int>(readMemAvailableBytes() / 1024 * 100 / total);
  EXPECT_LE(percent, memoryPercent + 1);
}

// The thread count of /proc/loadavg ("running/total") as text.
std::uint64_t loadavgThreads() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return 0;
  double one = 0, five = 0, fifteen = 0;
  unsigned long running = 0, total = 0;
  int fields = std::fscanf(file, "%lf %lf %lf %lu/%lu", &one, &five, &fifteen, &running, &total);
  std::fclose(file);
  return fields == 5 ? total : 0;
}

// sysinfo(2)'s procs, read between two /proc/loadavg reads that agree (threads elsewhere
// on the machine come and go), next to what those reads gave.
void expectSysinfoCountsAsLoadavg(const char* when) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::uint64_t before = loadavgThreads();
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    std::uint64_t after = loadavgThreads();
    ASSERT_GT(before, 0u) << "/proc/loadavg has no thread count";
    ASSERT_LT(before, 0xC000u) << "too many threads on this machine for the 16-bit count";
    if (before != after) continue;
    EXPECT_EQ(info.procs, before) << when;
    return;
  }
  ADD_FAILURE() << when << ": the thread count never held still over two reads";
}

TEST(LinuxReadings, SysinfoCountsThreadsAsLoadavgDoes) {
  expectSysinfoCountsAsLoadavg("as the test starts");
  // Parked threads of our own move the count; both sources follow alike.
  std::mutex mutex;
  std::condition_variable release;
  bool done = false;
  std::vector<std::thread> parked;
  for (int i = 0; i < 64; ++i) {
    parked.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      release.wait(lock, [&] { return done; });
    });
  }
  expectSysinfoCountsAsLoadavg("with 64 more threads");
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  release.notify_all();
  for (std::thread& t : parked) t.join();
}

TEST(LinuxReadings, MeminfoScanFindsItsTwoLinesWhereverTheyAre) {
  struct Case {
    const char* what;
    const char* text;
    bool haveTotal;
    std::uint64_t totalKB;
    bool haveAvailable;
    std::uint64_t availableKB;
  };
  const Case cases[] = {
      {"as the kernel writes it",
       "MemTotal:       24678064 kB\nMemFree:         1000 kB\nMemAvailable:   23726452 kB\n"
       "Buffers:          123 kB\n",
       true, 24678064, true, 23726452},
      {"the other way round, other lines between",
       "MemAvailable: 5 kB\nMemFree: 7 kB\nSwapTotal: 9 kB\nMemTotal: 11 kB\n", true, 11, true, 5},
      {"an old kernel without MemAvailable", "MemTotal: 100 kB\nMemFree: 60 kB\n", true, 100,
       false, 0},
      {"keys that only begin alike", "MemTotalX: 1 kB\nMem: 2 kB\nMemAvailable 3 kB\n", false, 0,
       false, 0},
      {"the last line cut, without its newline", "MemTotal: 8 kB\nMemAvailable:  4", true, 8, true,
       4},
      {"a key without a number", "MemTotal: kB\nMemAvailable: 4 kB\n", false, 0, true, 4},
      {"a number too large for 64 bits",
       "MemTotal: 99999999999999999999999 kB\nMemAvailable: 1 kB\n", true, UINT64_MAX, true, 1},
      {"the largest 64-bit number, and one more",
       "MemTotal: 18446744073709551615 kB\nMemAvailable: 18446744073709551616 kB\n", true,
       UINT64_MAX, true, UINT64_MAX},
      {"nineteen digits", "MemTotal: 9223372036854775807 kB\nMemAvailable: 0 kB\n", true,
       9223372036854775807ULL, true, 0},
      {"nothing", "", false, 0, false, 0},
      {"a lone M", "M", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    MeminfoFigures figures = scanMeminfo(c.text);
    EXPECT_EQ(figures.haveTotal, c.haveTotal) << c.what;
    EXPECT_EQ(figures.haveAvailable, c.haveAvailable) << c.what;
    if (c.haveTotal) {
      EXPECT_EQ(figures.totalKB, c.totalKB) << c.what;
    }
    if (c.haveAvailable) {
      EXPECT_EQ(figures.availableKB, c.availableKB) << c.what;
    }
  }
}

}  // namespace
}  // namespace platform
