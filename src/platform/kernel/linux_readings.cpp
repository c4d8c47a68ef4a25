// Parsing is done on a fixed buffer filled by a single read(): /proc files are
// generated on read, and one read of a small file returns it whole. The files are read
// every second, so each stays open and is read again from its start: opening a /proc
// file costs more than reading it.
#include "platform/kernel/linux_readings.h"

#include <fcntl.h>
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
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor < '0' || *cursor > '9') return false;
  value = 0;
  for (; *cursor >= '0' && *cursor <= '9'; ++cursor) {
    std::uint64_t digit = static_cast<std::uint64_t>(*cursor - '0');
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  return true;
}

// The value in kB of "Key:   123 kB" in /proc/meminfo text.
bool meminfoField(const char* text, const char* key, std::uint64_t& kilobytes) {
  std::size_t keyLength = std::strlen(key);
  for (const char* line = text; *line != '\0';) {
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
      const char* cursor = line + keyLength + 1;
      return parseNumber(cursor, kilobytes);
    }
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) break;
    line = next + 1;
  }
  return false;
}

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
const char* meminfoText() {
  static char buffer[8192];
  static std::int64_t readAtMs = 0;
  static bool valid = false;
  std::int64_t now = monotonicMs();
  if (!valid || now - readAtMs > kSameReadingMs || now < readAtMs) {
    valid = readSmallFile("/proc/meminfo", buffer, sizeof buffer) >= 0;
    readAtMs = now;
  }
  return valid ? buffer : nullptr;
}

int memoryPercentFree() {
  const char* buffer = meminfoText();
  if (buffer == nullptr) return 100;
  std::uint64_t total = 0;
  std::uint64_t available = 0;
  if (!meminfoField(buffer, "MemTotal", total) || !meminfoField(buffer, "MemAvailable", available))
    return 100;
  return percentFree(total - std::min(available, total), total);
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

// Threads in use are the total of "running/total" in /proc/loadavg.
int threadSlotsPercentFree() {
  char buffer[256];
  if (readSmallFile("/proc/loadavg", buffer, sizeof buffer) < 0) return 100;
  const char* slash = std::strchr(buffer, '/');
  std::uint64_t used = 0;
  if (slash == nullptr) return 100;
  const char* cursor = slash + 1;
  if (!parseNumber(cursor, used)) return 100;
  std::uint64_t limit = threadLimit();
  if (limit == 0) return 100;
  return percentFree(used, limit);
}

// /proc/sys/fs/file-nr: allocated handles, allocated but unused, the maximum.
int fileSlotsPercentFree() {
  char buffer[128];
  if (readSmallFile("/proc/sys/fs/file-nr", buffer, sizeof buffer) < 0) return 100;
  const char* cursor = buffer;
  std::uint64_t allocated = 0;
  std::uint64_t unused = 0;
  std::uint64_t maximum = 0;
  if (!parseNumber(cursor, allocated) || !parseNumber(cursor, unused) ||
      !parseNumber(cursor, maximum))
    return 100;
  return percentFree(allocated - std::min(unused, allocated), maximum);
}

}  // namespace

std::uint64_t readMemAvailableBytes() {
  const char* buffer = meminfoText();
  if (buffer == nullptr) return 0;
  std::uint64_t kilobytes = 0;
  if (!meminfoField(buffer, "MemAvailable", kilobytes)) return 0;
  return kilobytes > UINT64_MAX / 1024 ? UINT64_MAX : kilobytes * 1024;
}

int readFreeResourcesPercent() {
  return std::min({memoryPercentFree(), threadSlotsPercentFree(), fileSlotsPercentFree()});
}

}  // namespace platform
