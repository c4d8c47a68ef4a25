// Parsing is done on a fixed buffer filled by a single read(): /proc files are
// generated on read, and one read of a small file returns it whole. The files are read
// every second, so each stays open and is read again from its start: opening a /proc
// file costs more than reading it.
#include "platform/kernel/linux_readings.h"

#include <fcntl.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The descriptor kept open for one of the few paths read here (-1: not open).
int& keptDescriptor(const char* path) {
  struct Kept {
    const char* path;
    int fd;
  };
  static Kept kept[8] = {};
  for (Kept& k : kept) {
    if (k.path == path || (k.path != nullptr && std::strcmp(k.path, path) == 0)) return k.fd;
    if (k.path == nullptr) {
      k = Kept{path, -1};
      return k.fd;
    }
  }
  static int unkept = -1;  // more paths than expected: opened each time
  if (unkept >= 0) ::close(unkept);
  unkept = -1;
  return unkept;
}

// Reads up to size-1 bytes of a small file and terminates them; -1 on failure.
long readSmallFile(const char* path, char* buffer, std::size_t size) {
  int& fd = keptDescriptor(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (fd < 0) fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t got;
    do {
      got = ::pread(fd, buffer, size - 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got >= 0) {
      buffer[got] = '\0';
      return got;
    }
    // A descriptor gone bad is opened once more.
    ::close(fd);
    fd = -1;
  }
  return -1;
}

// Parses an unsigned decimal number at *cursor, skipping leading blanks; false when
// there are no digits. Saturates instead of overflowing.
bool parseNumber(const char*& cursor, std::uint64_t& value) {
  // Locals, not the references: a store through a char pointer could alias anything,
  // and would keep the loop from holding its state in registers.
  const char* at = cursor;
  while (*at == ' ' || *at == '\t') ++at;
  unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
  if (digit > 9) return false;
  // Nineteen digits always fit in 64 bits; only longer numbers need the saturating steps.
  constexpr int kDigitsThatFit = 19;
  const char* const fitEnd = at + kDigitsThatFit;
  std::uint64_t number = 0;
  do {
    number = number * 10 + digit;
    digit = static_cast<unsigned>(static_cast<unsigned char>(*++at)) - '0';
  } while (digit <= 9 && at < fitEnd);
  for (; digit <= 9; digit = static_cast<unsigned>(static_cast<unsigned char>(*++at)) - '0')
    number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
  cursor = at;
  value = number;
  return true;
}

bool startsWithKey(const char* line, const char* key, std::size_t keyLength) {
  return std::strncmp(line, key, keyLength) == 0;
}

}  // namespace

MeminfoFigures scanMeminfo(const char* text) {
  static constexpr char kTotal[] = "MemTotal:";
  static constexpr char kAvailable[] = "MemAvailable:";
  MeminfoFigures figures;
  for (const char* line = text; *line != '\0';) {
    if (line[0] == 'M' && line[1] == 'e' && line[2] == 'm') {
      if (!figures.haveTotal && startsWithKey(line, kTotal, sizeof kTotal - 1)) {
        const char* cursor = line + sizeof kTotal - 1;
        figures.haveTotal = parseNumber(cursor, figures.totalKB);
      } else if (!figures.haveAvailable &&
                 startsWithKey(line, kAvailable, sizeof kAvailable - 1)) {
        const char* cursor = line + sizeof kAvailable - 1;
        figures.haveAvailable = parseNumber(cursor, figures.availableKB);
      }
      if (figures.haveTotal && figures.haveAvailable) break;
    }
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) break;
    line = next + 1;
  }
  return figures;
}

namespace {

bool readSingleNumber(const char* path, std::uint64_t& value) {
  char buffer[64];
  if (readSmallFile(path, buffer, sizeof buffer) < 0) return false;
  const char* cursor = buffer;
  return parseNumber(cursor, value);
}

int percentFree(std::uint64_t used, std::uint64_t limit) {
  if (limit == 0) return 100;
  if (used >= limit) return 0;
  long double free = static_cast<long double>(limit - used);
  return static_cast<int>(free * 100.0L / static_cast<long double>(limit));
}

std::int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// /proc/meminfo as read at most kSameReadingMs ago: the free memory and the free
// resources of one tick come from one reading, and the kernel builds the text only once.
constexpr std::int64_t kSameReadingMs = 100;
MeminfoFigures meminfoFigures() {
  static char buffer[8192];
  static MeminfoFigures figures;
  static std::int64_t readAtMs = 0;
  static bool read = false;
  std::int64_t now = monotonicMs();
  if (!read || now - readAtMs > kSameReadingMs || now < readAtMs) {
    figures = readSmallFile("/proc/meminfo", buffer, sizeof buffer) >= 0 ? scanMeminfo(buffer)
                                                                          : MeminfoFigures{};
    readAtMs = now;
    read = true;
  }
  return figures;
}

int memoryPercentFree() {
  const MeminfoFigures figures = meminfoFigures();
  if (!figures.haveTotal || !figures.haveAvailable) return 100;
  const std::uint64_t total = figures.totalKB;
  return percentFree(total - std::min(figures.availableKB, total), total);
}

// The limit on threads: the smaller of threads-max and pid_max, since every thread also
// takes a pid; 0 when neither can be read. Limits change only when an administrator sets
// them, so they are read again once a minute, not every second.
constexpr std::int64_t kLimitsRereadMs = 60'000;
std::uint64_t threadLimit() {
  static std::uint64_t limit = 0;
  static std::int64_t readAtMs = 0;
  static bool read = false;
  std::int64_t now = monotonicMs();
  if (read && now - readAtMs < kLimitsRereadMs && now >= readAtMs) return limit;
  std::uint64_t threadsMax = 0;
  std::uint64_t pidMax = 0;
  bool haveThreads = readSingleNumber("/proc/sys/kernel/threads-max", threadsMax);
  bool havePids = readSingleNumber("/proc/sys/kernel/pid_max", pidMax);
  limit = haveThreads && havePids ? std::min(threadsMax, pidMax)
          : haveThreads           ? threadsMax
          : havePids              ? pidMax
                                  : 0;
  read = true;
  readAtMs = now;
  return limit;
}

// Threads in use: the kernel's count of threads, which /proc/loadavg gives as the total
// of "running/total" and sysinfo(2) as `procs`, the same number without a text to make
// and parse (the readings test holds them side by side). But `procs` has 16 bits: it is
// taken only while /proc/loadavg, read at the start, once a minute with the limits, and
// whenever `procs` comes near the top, shows a count far below 65536. Between two looks
// the count would have to grow by more than 16384 threads in one second to be misread.
constexpr std::uint64_t kProcsTrusted = 0xC000;
constexpr std::int64_t kLoadavgCheckMs = 60'000;

bool threadsFromLoadavg(std::uint64_t& used) {
  char buffer[256];
  if (readSmallFile("/proc/loadavg", buffer, sizeof buffer) < 0) return false;
  const char* slash = std::strchr(buffer, '/');
  if (slash == nullptr) return false;
  const char* cursor = slash + 1;
  return parseNumber(cursor, used);
}

int threadSlotsPercentFree() {
  static bool procsTrusted = false;
  static std::int64_t checkedAtMs = 0;
  std::int64_t now = monotonicMs();
  std::uint64_t used = 0;
  bool have = false;
  struct sysinfo info {};
  if (procsTrusted && now - checkedAtMs < kLoadavgCheckMs && now >= checkedAtMs &&
      ::sysinfo(&info) == 0 && info.procs < kProcsTrusted) {
    used = info.procs;
    have = true;
  } else {
    have = threadsFromLoadavg(used);
    procsTrusted = have && used < kProcsTrusted;
    checkedAtMs = now;
  }
  if (!have) return 100;
  std::uint64_t limit = threadLimit();
  if (limit == 0) return 100;
  return percentFree(used, limit);
}

// /proc/sys/fs/file-nr: allocated handles, allocated but unused, the maximum. Its text is
// made by summing a counter over every CPU, which costs more than the other readings
// together; it is read only when the file pool could be the scarcest. The limit it gives
// is kept for a minute, as the thread limits are.
int fileSlotsPercentFree(int scarcestOther) {
  static std::uint64_t maximum = 0;
  static std::int64_t readAtMs = 0;
  static bool read = false;
  std::int64_t now = monotonicMs();
  const MeminfoFigures memory = meminfoFigures();
  if (read && now - readAtMs < kLimitsRereadMs && now >= readAtMs && memory.haveTotal) {
    const int least = leastFileSlotsPercentFree(maximum, memory.totalKB);
    if (least >= scarcestOther) return least;
  }
  char buffer[128];
  if (readSmallFile("/proc/sys/fs/file-nr", buffer, sizeof buffer) < 0) {
    read = false;
    return 100;
  }
  const char* cursor = buffer;
  std::uint64_t allocated = 0;
  std::uint64_t unused = 0;
  std::uint64_t limit = 0;
  if (!parseNumber(cursor, allocated) || !parseNumber(cursor, unused) ||
      !parseNumber(cursor, limit)) {
    read = false;
    return 100;
  }
  if (!read || now - readAtMs >= kLimitsRereadMs || now < readAtMs) {
    maximum = limit;
    readAtMs = now;
    read = true;
  }
  return percentFree(allocated - std::min(unused, allocated), limit);
}

}  // namespace

std::uint64_t readMemAvailableBytes() {
  const MeminfoFigures figures = meminfoFigures();
  if (!figures.haveAvailable) return 0;
  const std::uint64_t kilobytes = figures.availableKB;
  return kilobytes > UINT64_MAX / 1024 ? UINT64_MAX : kilobytes * 1024;
}

int leastFileSlotsPercentFree(std::uint64_t maximum, std::uint64_t memTotalKB) {
  constexpr std::uint64_t kCounterSlack = std::uint64_t{1} << 28;
  const std::uint64_t mostOpen =
      memTotalKB > (UINT64_MAX - kCounterSlack) / 8 ? UINT64_MAX : memTotalKB * 8 + kCounterSlack;
  return percentFree(mostOpen, maximum);
}

int readFreeResourcesPercent() {
  const int others = std::min(memoryPercentFree(), threadSlotsPercentFree());
  return std::min(others, fileSlotsPercentFree(others));
}

}  // namespace platform
