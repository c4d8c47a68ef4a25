#include "platform/kernel/startup_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool writable = false;
  bool shared = false;
  bool fileBacked = false;  // a path, not [heap], [stack], [vdso] or anonymous
  bool stack = false;       // the main thread's stack
  bool locked = false;
  std::size_t rssKB = 0;
  std::size_t anonymousKB = 0;
  std::size_t privateDirtyKB = 0;
  bool complete = false;  // every field that decides was seen
};

// "Key:   12 kB" -> 12; the key includes its colon.
bool fieldKB(const char* line, const char* key, std::size_t* kb) {
  std::size_t length = std::strlen(key);
  if (std::strncmp(line, key, length) != 0) return false;
  *kb = static_cast<std::size_t>(std::strtoull(line + length, nullptr, 10));
  return true;
}

// A mapping's header: "start-end perms offset dev inode   path".
bool parseHeader(const char* line, Mapping* mapping) {
  char* cursor = nullptr;
  mapping->start = static_cast<std::uintptr_t>(std::strtoull(line, &cursor, 16));
  if (cursor == line || *cursor != '-') return false;
  const char* endText = cursor + 1;
  mapping->end = static_cast<std::uintptr_t>(std::strtoull(endText, &cursor, 16));
  if (cursor == endText || *cursor != ' ' || mapping->end <= mapping->start) return false;
  const char* perms = cursor + 1;
  if (std::strlen(perms) < 4) return false;
  mapping->writable = perms[1] == 'w';
  mapping->shared = perms[3] == 's';
  // Skip offset, device and inode to the path.
  const char* at = perms + 4;
  for (int field = 0; field < 4; ++field) {
    while (*at == ' ') ++at;
    if (field == 3) break;
    while (*at != ' ' && *at != '\0' && *at != '\n') ++at;
  }
  mapping->fileBacked = *at == '/';
  mapping->stack = std::strncmp(at, "[stack]", 7) == 0;
  return true;
}

bool droppable(const Mapping& m) {
  // Written pages (Anonymous) and dirty private pages are ours alone; a shared writable
  // mapping may be written by its file's other users, and is none of the start-up's.
  return m.complete && m.fileBacked && !m.writable && !m.shared && !m.locked &&
         m.anonymousKB == 0 && m.privateDirtyKB == 0 && m.rssKB > 0;
}

}  // namespace

// Below this much under the caller's frame the stack is dead: what start-up's deep calls
// left there is given back too (it reads as zeros when touched again). The margin holds
// the frames of this very work and of whatever a signal may run.
constexpr std::uintptr_t kStackMargin = 16 * 1024;

DroppedPages dropStartupPages(const char* text, bool apply, std::uintptr_t stackInUse) {
  // The deepest frame alive while the pages go is this one (and the little below it).
  volatile char here = 0;
  if (stackInUse == kStackHere) stackInUse = reinterpret_cast<std::uintptr_t>(&here);
  DroppedPages dropped;
  Mapping current;
  bool have = false;
  auto finish = [&] {
    if (!have) return;
    if (current.stack && stackInUse > current.start + kStackMargin && stackInUse <= current.end) {
      const std::uintptr_t deadEnd = (stackInUse - kStackMargin) & ~static_cast<std::uintptr_t>(4095);
      if (deadEnd > current.start &&
          (!apply || madvise(reinterpret_cast<void*>(current.start), deadEnd - current.start,
                             MADV_DONTNEED) == 0))
        dropped.stackBytes = deadEnd - current.start;
      return;
    }
    if (!droppable(current)) return;
    if (apply && madvise(reinterpret_cast<void*>(current.start), current.end - current.start,
                         MADV_DONTNEED) != 0)
      return;
    ++dropped.mappings;
    dropped.bytes += current.rssKB * 1024;
  };
  for (const char* line = text; line != nullptr && *line != '\0';) {
    const char* next = std::strchr(line, '\n');
    std::string copy(line, next == nullptr ? std::strlen(line) : static_cast<std::size_t>(next - line));
    const char* l = copy.c_str();
    Mapping header;
    std::size_t kb = 0;
    if (copy.find(':') != std::string::npos && parseHeader(l, &header)) {
      finish();
      current = header;
      have = true;
    } else if (have && fieldKB(l, "Rss:", &kb)) {
      current.rssKB = kb;
    } else if (have && fieldKB(l, "Anonymous:", &kb)) {
      current.anonymousKB = kb;
    } else if (have && fieldKB(l, "Private_Dirty:", &kb)) {
      current.privateDirtyKB = kb;
    } else if (have && fieldKB(l, "Locked:", &kb)) {
      current.locked = kb > 0;
    } else if (have && std::strncmp(l, "VmFlags:", 8) == 0) {
      // The last line of a mapping: the fields that decide are all in by now.
      current.complete = true;
      if (std::strstr(l, " lo") != nullptr || std::strstr(l, " io") != nullptr ||
          std::strstr(l, " pf") != nullptr)
        current.locked = true;  // locked, I/O or raw-page mappings are not for madvise
    }
    line = next == nullptr ? nullptr : next + 1;
  }
  finish();
  return dropped;
}

DroppedPages dropStartupPages(const char* text, bool apply) {
  return dropStartupPages(text, apply, 0);
}

DroppedPages dropStartupPages() {
  int fd = ::open("/proc/self/smaps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return dropStartupPages(text.c_str(), true, kStackHere);
}

}  // namespace platform
