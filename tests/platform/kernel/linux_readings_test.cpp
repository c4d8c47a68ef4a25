// Readings of the live system: their ranges, and that they follow the system.
#include "platform/kernel/linux_readings.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Compares the live memory, thread and file readings with what /proc and sysinfo(2) say, and
// checks two functions on fixed tables: leastFileSlotsPercentFree and scanMeminfo. The machine
// moves while the tests run, so live figures are held either to a tolerance or to a reading taken
// between two reads that agree. scarcestPoolFromTexts is the independent reference: it works out
// the percentage from the texts through meminfoValue, readNumbers, loadavgThreads and percentOf.
TEST(LinuxReadings, MemAvailableMatchesMeminfo) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  // Key is tested after the whole triple is read, so on a match kilobytes already belongs to
  // MemAvailable. If the text ends first, key holds some other word and the assertion below stops
  // the test.
  while (meminfo >> key >> kilobytes >> unit && key != "MemAvailable:") {
  }
  ASSERT_EQ(key, "MemAvailable:");
  std::uint64_t bytes = readMemAvailableBytes();
  EXPECT_GT(bytes, 0u);
  // The kernel gives whole kB, so the figure in bytes must divide by 1024.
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
  // Reads on past MemTotal until a triple no longer fits; total keeps its value because other keys
  // do not touch it.
  while (meminfo >> key >> value >> unit)
    if (key == "MemTotal:") total = value;
  ASSERT_GT(total, 0u);
  int percent = readFreeResourcesPercent();
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  // The scarcest pool is at most as free as memory is.
  int memoryPercent = static_cast<int>(readMemAvailableBytes() / 1024 * 100 / total);
  // The one point of slack covers rounding down and memory moving between the two reads: at 96
  // percent available memory, a reading of 97 still passes and 98 fails.
  EXPECT_LE(percent, memoryPercent + 1);
}

// The first number of a /proc/sys file, or the three of file-nr; false when unreadable.
bool readNumbers(const char* path, std::uint64_t* numbers, int count) {
  std::ifstream file(path);
  // A file that does not open fails at the first extraction, so no separate check is needed. On
  // false, the numbers before the failing one are already stored.
  for (int i = 0; i < count; ++i)
    if (!(file >> numbers[i])) return false;
  return true;
}

// Returns the figure in kB. Zero stands both for a missing key and for a real zero, so a caller
// that divides by the result must test it first.
std::uint64_t meminfoValue(const std::string& wanted) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit)
    if (key == wanted) return value;
  return 0;
}

// Rounds down: 999 free of 1000 gives 99. Long double is used because freeCount * 100 would
// overflow 64 bits near the default file limit. The limit must not be zero; callers rule that out.
int percentOf(std::uint64_t freeCount, std::uint64_t limit) {
  return static_cast<int>(static_cast<long double>(freeCount) * 100.0L / static_cast<long double>(limit));
}

// Declared ahead because scarcestPoolFromTexts calls it before its body appears.
std::uint64_t loadavgThreads();

// The figure worked out from the texts themselves: every pool read, every time.
int scarcestPoolFromTexts() {
  const std::uint64_t total = meminfoValue("MemTotal:");
  const std::uint64_t available = meminfoValue("MemAvailable:");
  std::uint64_t threadsMax = 0, pidMax = 0, files[3] = {};
  // Returning -1, which no percentage can be, keeps an unreadable text apart from a pool with
  // nothing free.
  if (total == 0 || !readNumbers("/proc/sys/kernel/threads-max", &threadsMax, 1) ||
      !readNumbers("/proc/sys/kernel/pid_max", &pidMax, 1) ||
      !readNumbers("/proc/sys/fs/file-nr", files, 3))
    return -1;
  // Each thread takes a number from the pid space as well, so the smaller limit is reached first:
  // threads-max 190000 with pid_max 32768 gives 32768.
  const std::uint64_t threadLimit = std::min(threadsMax, pidMax);
  const std::uint64_t threads = loadavgThreads();
  // The first number of file-nr counts allocated handles, the second those allocated but unused.
  // The min keeps the unsigned subtraction from wrapping: 5 and 7 give 0.
  const std::uint64_t openFiles = files[0] - std::min(files[1], files[0]);
  const int memory = percentOf(std::min(available, total), total);
  // Testing for a full pool first prevents both a wrapped subtraction and a division by a zero
  // limit. With 8192 threads of 32768, 24576 are free, which is 75 percent.
  const int threadSlots = threads >= threadLimit ? 0 : percentOf(threadLimit - threads, threadLimit);
  // A zero maximum counts as a wholly free pool and has to be tested first, since openFiles >= 0
  // would otherwise report it as full.
  const int fileSlots =
      files[2] == 0 ? 100 : openFiles >= files[2] ? 0 : percentOf(files[2] - openFiles, files[2]);
  return std::min({memory, threadSlots, fileSlots});
}

// The readings skip the file pool's text while it cannot be the scarcest; the figure is
// the one every text read gives, second after second.
TEST(LinuxReadings, FreeResourcesIsTheScarcestPoolAsTheTextsGiveIt) {
  int matched = 0;
  // Only rounds where the pools held still count. Five are wanted, and 400 attempts bound the wait
  // on a busy machine.
  for (int attempt = 0; attempt < 400 && matched < 5; ++attempt) {
    const int before = scarcestPoolFromTexts();
    const int reading = readFreeResourcesPercent();
    const int after = scarcestPoolFromTexts();
    ASSERT_GE(before, 0) << "a /proc text the readings use cannot be read";
    if (before != after) continue;  // the machine moved between the reads
    EXPECT_EQ(reading, before) << "round " << attempt;
    ++matched;
  }
  EXPECT_EQ(matched, 5) << "the pools never held still over two reads";
}

TEST(LinuxReadings, FileSlotsNeverFallBelowTheirFloor) {
  constexpr std::uint64_t kDefaultLimit = 9223372036854775807ULL;  // 64-bit kernels
  struct Case {
    const char* what;
    std::uint64_t maximum;
    std::uint64_t memTotalKB;
    // The lowest percentage of free file slots that may be assumed for this limit and memory size.
    int least;
  };
  // Memory is in kB, so 4ULL << 30 is 4 TB and 16ULL << 20 is 16 GB. A floor of 0 promises
  // nothing, which is what a lowered limit must give, as few open files could exhaust it.
  const Case cases[] = {
      {"the default limit, 24 GB", kDefaultLimit, 24678064, 99},
      {"the default limit, 4 TB", kDefaultLimit, 4ULL << 30, 99},
      {"the default limit, memory beyond any machine", kDefaultLimit, UINT64_MAX, 0},
      {"a limit an administrator set", 1048576, 16ULL << 20, 0},
      {"no limit", 0, 16ULL << 20, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(leastFileSlotsPercentFree(c.maximum, c.memTotalKB), c.least) << c.what;
  // And on this machine, the pool as file-nr shows it.
  std::uint64_t files[3] = {};
  ASSERT_TRUE(readNumbers("/proc/sys/fs/file-nr", files, 3));
  ASSERT_GT(files[2], 0u);
  const std::uint64_t openFiles = files[0] - std::min(files[1], files[0]);
  // Only a lower bound is checked: the real pool may be freer than the floor, but not scarcer.
  EXPECT_GE(percentOf(files[2] - std::min(openFiles, files[2]), files[2]),
            leastFileSlotsPercentFree(files[2], meminfoValue("MemTotal:")));
}

// The thread count of /proc/loadavg ("running/total") as text.
std::uint64_t loadavgThreads() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return 0;
  double one = 0, five = 0, fifteen = 0;
  unsigned long running = 0, total = 0;
  // The slash in the format must match too: "0.52 0.58 0.59 2/1345 9876" yields five fields and a
  // total of 1345. The last number is left unread.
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
    // The procs field is an unsigned short and would wrap at 65536. Stopping at 0xC000, which is
    // 49152, keeps the comparison well below that.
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
      // The predicate lets a thread that gets here after the notification see done and return
      // without sleeping.
      release.wait(lock, [&] { return done; });
    });
  }
  // A fatal assertion in the helper returns from the helper alone, so the release and the joins
  // below still run.
  expectSysinfoCountsAsLoadavg("with 64 more threads");
  {
    // Setting done under the mutex closes the gap between a thread's test of it and its going to
    // sleep; without the lock that thread could miss the notification and block the join.
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  release.notify_all();
  // The threads use mutex, release and done by reference, so they must end before these locals go.
  // Destroying a joinable std::thread would also end the program.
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
  // A key counts only when its name matches in full, colon included, and a digit follows; the unit
  // and newline may be missing. Numbers past 64 bits stop at the maximum instead of wrapping:
  // 18446744073709551616, one too many, reads as UINT64_MAX.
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
    // The figure is compared only when the line is expected; the zeros in the table's other rows
    // are fillers.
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
