#include "platform/kernel/startup_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

// Below this much under the caller's frame the stack is dead: what start-up's deep calls
// left there is given back too (it reads as zeros when touched again). The margin holds
// the frames of this very work (its room is mapped apart, so they are small) and of
// whatever a signal may run.
constexpr std::uintptr_t kStackMargin = 16 * 1024;

// What is to go back, gathered while smaps is read and given back only once it has all
// been read: the code that reads it then does not run again after its own pages went,
// which would map them (and the 64 KB around them) straight back.
struct Drop {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::size_t bytes = 0;  // resident bytes it holds, for the figures
  bool stack = false;
};

// The drops themselves, and the code that runs after them up to the return: placed with
// the idle program's code (a hot function is placed there by the idle layout), so that
// running it touches only pages that idle keeps anyway.
[[gnu::hot, gnu::noinline]] void applyDrops(const Drop* drops, std::size_t count, bool apply,
                                            DroppedPages* dropped) {
  for (std::size_t i = 0; i < count; ++i) {
    const Drop& d = drops[i];
    if (apply && madvise(reinterpret_cast<void*>(d.start), d.end - d.start, MADV_DONTNEED) != 0)
      continue;
    if (d.stack) {
      dropped->stackBytes = d.end - d.start;
    } else {
      ++dropped->mappings;
      dropped->bytes += d.bytes;
    }
  }
}

// The lines of smaps one by one; each mapping is judged once its last line is in.
class SmapsScan {
 public:
  SmapsScan(bool apply, std::uintptr_t stackInUse) : apply_(apply), stackInUse_(stackInUse) {}

  void line(const char* l) {
    Mapping header;
    std::size_t kb = 0;
    if (std::strchr(l, ':') != nullptr && parseHeader(l, &header)) {
      finishMapping();
      current_ = header;
      have_ = true;
    } else if (have_ && fieldKB(l, "Rss:", &kb)) {
      current_.rssKB = kb;
    } else if (have_ && fieldKB(l, "Anonymous:", &kb)) {
      current_.anonymousKB = kb;
    } else if (have_ && fieldKB(l, "Private_Dirty:", &kb)) {
      current_.privateDirtyKB = kb;
    } else if (have_ && fieldKB(l, "Locked:", &kb)) {
      current_.locked = current_.locked || kb > 0;
    } else if (have_ && std::strncmp(l, "VmFlags:", 8) == 0) {
      // The last line of a mapping: the fields that decide are all in by now.
      current_.complete = true;
      if (std::strstr(l, " lo") != nullptr || std::strstr(l, " io") != nullptr ||
          std::strstr(l, " pf") != nullptr)
        current_.locked = true;  // locked, I/O or raw-page mappings are not for madvise
    }
  }

  // Judges the last mapping; the drops are then all in.
  void end() { finishMapping(); }

  const Drop* drops() const { return drops_; }
  std::size_t dropCount() const { return count_; }
  DroppedPages& dropped() { return dropped_; }

 private:
  void finishMapping() {
    if (!have_) return;
    have_ = false;
    const Mapping& m = current_;
    if (m.stack && stackInUse_ > m.start + kStackMargin && stackInUse_ <= m.end) {
      const std::uintptr_t deadEnd = (stackInUse_ - kStackMargin) & ~static_cast<std::uintptr_t>(4095);
      if (deadEnd > m.start) add({m.start, deadEnd, 0, true});
      return;
    }
    if (droppable(m)) add({m.start, m.end, m.rssKB * 1024, false});
  }

  void add(const Drop& drop) {
    // More mappings than room (never seen: a process with its libraries has a hundred or
    // two): those gathered so far go back now.
    if (count_ == kCapacity) {
      applyDrops(drops_, count_, apply_, &dropped_);
      count_ = 0;
    }
    drops_[count_++] = drop;
  }

  static constexpr std::size_t kCapacity = 256;
  bool apply_;
  std::uintptr_t stackInUse_;
  Mapping current_;
  bool have_ = false;
  Drop drops_[kCapacity];
  std::size_t count_ = 0;
  DroppedPages dropped_;
};

constexpr std::size_t kMaxSettleSteps = 8;
void (*settleSteps[kMaxSettleSteps])() = {};

}  // namespace

void addSettleStep(void (*step)()) {
  for (auto& slot : settleSteps) {
    if (slot == step) return;
    if (slot == nullptr) {
      slot = step;
      return;
    }
  }
}

DroppedPages dropStartupPages(const char* text, bool apply, std::uintptr_t stackInUse) {
  SmapsScan scan(apply, stackInUse);
  for (const char* line = text; line != nullptr && *line != '\0';) {
    const char* next = std::strchr(line, '\n');
    scan.line(std::string(line, next == nullptr ? std::strlen(line)
                                                : static_cast<std::size_t>(next - line))
                  .c_str());
    line = next == nullptr ? nullptr : next + 1;
  }
  scan.end();
  applyDrops(scan.drops(), scan.dropCount(), apply, &scan.dropped());
  return scan.dropped();
}

DroppedPages dropStartupPages(const char* text, bool apply) {
  return dropStartupPages(text, apply, 0);
}

// The reading's room: smaps of a process with its libraries runs to a hundred kilobytes
// or more, read in pieces. Mapped for the work and unmapped after it, so that neither the
// heap, about to be trimmed, nor the stack, whose dead part goes back, keeps its pages.
struct Scratch {
  explicit Scratch(std::uintptr_t stackInUse) : scan(true, stackInUse) {}
  SmapsScan scan;
  char buffer[8192];
};

// Hot like applyDrops: its own return runs after the pages went.
[[gnu::hot]] DroppedPages dropStartupPages() {
  for (auto step : settleSteps) {
    if (step != nullptr) step();
  }
  // The deepest frame alive while the pages go is this one (and the little below it).
  volatile char here = 0;
  int fd = ::open("/proc/self/smaps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  void* room = ::mmap(nullptr, sizeof(Scratch), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) {
    ::close(fd);
    return {};
  }
  auto* scratch = new (room) Scratch(reinterpret_cast<std::uintptr_t>(&here));
  SmapsScan& scan = scratch->scan;
  char* buffer = scratch->buffer;
  const std::size_t size = sizeof scratch->buffer;
  std::size_t held = 0;  // bytes of a line not yet complete, at the buffer's start
  for (;;) {
    ssize_t got = ::read(fd, buffer + held, size - 1 - held);
    if (got <= 0) break;
    held += static_cast<std::size_t>(got);
    buffer[held] = '\0';
    char* line = buffer;
    for (char* end; (end = std::strchr(line, '\n')) != nullptr; line = end + 1) {
      *end = '\0';
      scan.line(line);
    }
    held = static_cast<std::size_t>(buffer + held - line);
    std::memmove(buffer, line, held);
    if (held == size - 1) held = 0;  // a line longer than any smaps line: dropped
  }
  ::close(fd);
  scan.end();
  applyDrops(scan.drops(), scan.dropCount(), true, &scan.dropped());
  DroppedPages dropped = scan.dropped();
  scratch->~Scratch();
  ::munmap(room, sizeof(Scratch));
  return dropped;
}

}  // namespace platform
