// The window class every instance shares. The first instance publishes what it
// registered; a later instance that creates a window of the class takes it over into its
// own process. The window procedure is the same function of the same program in every
// instance, so it travels as an offset from a fixed point of this program's code, and
// only between processes of one program file; the icon travels as its resource name and
// the background as its stock object.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/icon_drawing.h"
#include "platform/session/session.h"
#include "platform/session/session_state.h"

namespace platform::session {
namespace {

struct ProgramFile {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;
};

ProgramFile thisProgramFile() {
  ProgramFile file;
  struct stat info {};
  if (stat("/proc/self/exe", &info) == 0) {
    file.device = info.st_dev;
    file.inode = info.st_ino;
    file.size = info.st_size;
    file.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                    info.st_mtim.tv_nsec;
  }
  return file;
}

bool sameLowerAscii(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return a[i] == '\0' && i == b.size();
}

}  // namespace

void publishClass(const std::string& name, const WNDCLASS& fields) {
  State& s = state();
  if (!s.active || !s.first || name.size() >= sizeof s.record->className ||
      fields.cbClsExtra > static_cast<int>(sizeof s.record->extra)) {
    return;
  }
  SharedRecord& r = *s.record;
  ProgramFile program = thisProgramFile();
  lockRecord();
  std::snprintf(r.className, sizeof r.className, "%s", name.c_str());
  r.classStyle = fields.style;
  r.classExtraBytes = fields.cbClsExtra;
  r.windowExtraBytes = fields.cbWndExtra;
  r.classInstance = fields.hInstance;
  r.procedureOffset = static_cast<std::int64_t>(
      reinterpret_cast<std::uintptr_t>(fields.lpfnWndProc) - procedureAnchor());
  std::snprintf(r.iconName, sizeof r.iconName, "%s", iconResourceName(fields.hIcon).c_str());
  r.brushStock = stockObjectIndex(fields.hbrBackground);
  r.programDevice = program.device;
  r.programInode = program.inode;
  r.programSize = program.size;
  r.programModified = program.modified;
  std::memset(r.extra, 0, sizeof r.extra);
  r.classPublished = 1;
  unlockRecord();
}

void withdrawClass(const std::string& name) {
  State& s = state();
  if (!s.active || !s.first) return;
  lockRecord();
  if (s.record->classPublished && sameLowerAscii(s.record->className, name)) {
    s.record->classPublished = 0;
  }
  unlockRecord();
}

bool adoptClass(const std::string& name, WNDCLASS* fields, std::string* registeredName) {
  State& s = state();
  if (!s.active || s.first) return false;
  SharedRecord& r = *s.record;
  // A first instance that has just claimed the desktop may not have taken its slot or
  // registered yet; on a busy machine that can take a while. Wait for it up to 3 s, less
  // when it is seen to have died.
  for (int tries = 0; tries < 600; ++tries) {
    lockRecord();
    bool published = r.classPublished != 0;
    pid_t first = r.slotPids[0];
    unlockRecord();
    if (published) break;
    if (first > 0 && kill(first, 0) != 0 && errno == ESRCH) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ProgramFile program = thisProgramFile();
  lockRecord();
  bool sameClass = r.classPublished != 0 && sameLowerAscii(r.className, name);
  bool sameProgram = r.programDevice == program.device && r.programInode == program.inode &&
                     r.programSize == program.size && r.programModified == program.modified;
  bool ok = sameClass && sameProgram;
  if (sameClass && !sameProgram) {
    // Its window procedure is code of another program file: it cannot run here.
    std::fprintf(stderr,
                 "horlogix: the instance already running was started from another build of "
                 "the program; end it (its icon's menu, Close, or: pkill -TERM -x horlogix) or start "
                 "that same build to reach it\n");
  }
  WNDCLASS adopted{};
  std::string iconName;
  if (ok) {
    adopted.style = r.classStyle;
    adopted.lpfnWndProc = reinterpret_cast<WindowProcedure>(
        procedureAnchor() + static_cast<std::uintptr_t>(r.procedureOffset));
    adopted.cbClsExtra = r.classExtraBytes;
    adopted.cbWndExtra = r.windowExtraBytes;
    adopted.hInstance = r.classInstance;
    adopted.hbrBackground = r.brushStock >= 0 ? GetStockObject(r.brushStock) : 0;
    iconName.assign(r.iconName, strnlen(r.iconName, sizeof r.iconName));
    registeredName->assign(r.className, strnlen(r.className, sizeof r.className));
  }
  unlockRecord();
  if (!ok) return false;
  if (!iconName.empty()) adopted.hIcon = LoadIcon(adopted.hInstance, iconName.c_str());
  *fields = adopted;
  return true;
}

std::uint8_t* sharedClassExtra(const std::string& name, std::size_t* size) {
  State& s = state();
  if (!s.active || !s.record->classPublished || !sameLowerAscii(s.record->className, name)) {
    return nullptr;
  }
  *size = static_cast<std::size_t>(s.record->classExtraBytes);
  return s.record->extra;
}

void lockWords() { lockRecord(); }
void unlockWords() { unlockRecord(); }

std::uint64_t processStartTicks(long pid) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) return 0;
  char line[1024];
  std::size_t length = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  line[length] = '\0';
  // The name in parentheses may hold anything; the fields after its last ')' are plain:
  // state is the 3rd field of the line, the start time the 22nd.
  const char* rest = std::strrchr(line, ')');
  if (rest == nullptr) return 0;
  unsigned long long start = 0;
  if (std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                  &start) != 1) {
    return 0;
  }
  return start;
}

namespace {

void clearWord(SharedRecord& r, int word) {
  WORD old = static_cast<WORD>(r.extra[2 * word] | (r.extra[2 * word + 1] << 8));
  r.extra[2 * word] = 0;
  r.extra[2 * word + 1] = 0;
  noteClassWordWrite(2 * word, old, 0);
  r.wordWriters[word] = 0;
  r.writerStarts[word] = 0;
}

bool writerGone(const SharedRecord& r, int word) {
  std::int32_t writer = r.wordWriters[word];
  if (kill(writer, 0) != 0 && errno == ESRCH) return true;
  // The pid lives, but it may be another process that was given the dead writer's pid.
  std::uint64_t started = processStartTicks(writer);
  return started != 0 && r.writerStarts[word] != 0 && started != r.writerStarts[word];
}

}  // namespace

void clearWordOfDeadWriter(std::uint8_t* extra, int offset) {
  State& s = state();
  if (!s.active || extra != s.record->extra || offset < 0 || offset / 2 >= kSharedWords) return;
  SharedRecord& r = *s.record;
  int word = offset / 2;
  std::int32_t writer = r.wordWriters[word];
  if (writer == 0 || writer == r.firstPid || (extra[2 * word] == 0 && extra[2 * word + 1] == 0)) return;
  if (!writerGone(r, word)) return;
  clearWord(r, word);
}

void releaseWordsOfThisInstance() {
  State& s = state();
  if (!s.active || s.first || s.record == nullptr) return;
  SharedRecord& r = *s.record;
  auto self = static_cast<std::int32_t>(getpid());
  for (int word = 0; word < kSharedWords; ++word) {
    if (r.wordWriters[word] != self) continue;
    if (r.extra[2 * word] != 0 || r.extra[2 * word + 1] != 0) clearWord(r, word);
  }
}

void noteClassWordWrite(int offset, WORD oldValue, WORD newValue) {
  State& s = state();
  if (s.active && offset >= 0 && offset / 2 < kSharedWords) {
    static const std::uint64_t ownStart = processStartTicks(getpid());
    s.record->wordWriters[offset / 2] = static_cast<std::int32_t>(getpid());
    s.record->writerStarts[offset / 2] = ownStart;
  }
  if (s.traceFd < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[96];
  int length = std::snprintf(line, sizeof line, "%ld %lld.%09ld word %d %u %u\n",
                             static_cast<long>(getpid()), static_cast<long long>(now.tv_sec),
                             now.tv_nsec, offset, oldValue, newValue);
  if (length > 0) [[maybe_unused]] ssize_t written = write(s.traceFd, line, static_cast<std::size_t>(length));
}

}  // namespace platform::session
