// Joining and leaving the desktop's session: the claim, the shared record, the handle
// ranges and the sweep of files that dead sessions left behind.
#include "platform/session/session.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend/backend.h"
#include "platform/session/runtime_directory.h"
#include "platform/session/session_state.h"

namespace platform::session {
namespace {

constexpr char kMagic[8] = {'H', 'L', 'G', 'X', 'S', 'E', 'S', '2'};
constexpr HANDLE kLastWindowHandle = 0xFFFD;  // 0xFFFE, 0xFFFF: HWND_NOTOPMOST, HWND_TOPMOST

std::string newToken() {
  std::uint32_t random = 0;
  if (getrandom(&random, sizeof random, 0) != sizeof random) {
    random = static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
  }
  char text[40];
  std::snprintf(text, sizeof text, "%ld-%08x", static_cast<long>(getpid()), random);
  return text;
}

bool plainName(const std::string& text) {
  if (text.empty() || text.size() > 48) return false;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

SharedRecord* mapRecord(int fd) {
  void* memory = mmap(nullptr, sizeof(SharedRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<SharedRecord*>(memory);
}

// A fresh record for this instance's own token, before it claims the desktop, so that an
// instance that sees the claim always finds the record.
bool makeOwnRecord(State& s, std::string* problem) {
  std::string path = recordPathOf(s.directory, s.token);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || ftruncate(fd, sizeof(SharedRecord)) != 0) {
    *problem = "cannot make " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  SharedRecord* record = mapRecord(fd);
  if (record == nullptr) {
    *problem = "cannot map " + path + ": " + std::strerror(errno);
    close(fd);
    unlink(path.c_str());
    return false;
  }
  std::memcpy(record->magic, kMagic, sizeof kMagic);
  record->size = sizeof(SharedRecord);
  record->firstPid = static_cast<std::int32_t>(getpid());
  record->brushStock = -1;
  s.recordFd = fd;
  s.record = record;
  return true;
}

void dropRecord(State& s, bool remove) {
  if (s.record != nullptr) munmap(s.record, sizeof(SharedRecord));
  if (s.recordFd >= 0) close(s.recordFd);
  if (remove) unlink(recordPathOf(s.directory, s.token).c_str());
  s.record = nullptr;
  s.recordFd = -1;
}

bool openFirstsRecord(State& s, const std::string& firstToken, std::string* problem) {
  std::string path = recordPathOf(s.directory, firstToken);
  // The first instance makes its record before it claims; a short wait covers a reader
  // that looks between two of its steps.
  int fd = -1;
  for (int tries = 0; tries < 20 && fd < 0; ++tries) {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (fd < 0 && errno != ENOENT) break;
  }
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_uid != getuid() ||
      info.st_size != static_cast<off_t>(sizeof(SharedRecord))) {
    *problem = "another instance runs on this desktop, but its session record " + path +
               " cannot be used" + (fd < 0 ? std::string(": ") + std::strerror(errno) : "");
    if (fd >= 0) close(fd);
    return false;
  }
  SharedRecord* record = mapRecord(fd);
  if (record == nullptr || std::memcmp(record->magic, kMagic, sizeof kMagic) != 0) {
    *problem = "the session record " + path + " is not one this program wrote";
    if (record != nullptr) munmap(record, sizeof(SharedRecord));
    close(fd);
    return false;
  }
  s.recordFd = fd;
  s.record = record;
  s.token = firstToken;
  return true;
}

// The claim of a desktop that keeps none of its own: an flock held for the first
// instance's life, with its token in the file for the others.
std::string claimByFile(State& s, const std::string& desktopName) {
  std::string path = s.directory + "/horlogix-desktop-" + desktopName + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {};
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    std::string line = s.token + "\n";
    if (ftruncate(fd, 0) != 0 ||
        pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
      close(fd);
      return {};
    }
    s.claimFd = fd;
    return s.token;
  }
  // Held: read the holder's token, which it may still be writing.
  std::string token;
  for (int tries = 0; tries < 200; ++tries) {
    char buffer[64] = {};
    ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    char* end = got > 0 ? static_cast<char*>(std::memchr(buffer, '\n', got)) : nullptr;
    if (end != nullptr) {
      token.assign(buffer, end);
      break;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder died meanwhile: this instance is the first after all.
      close(fd);
      return claimByFile(s, desktopName);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(fd);
  return token;
}

bool processGone(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Files of sessions whose first instance has died, and the sockets of their instances.
void sweepDeadSessions(const State& s) {
  DIR* dir = opendir(s.directory.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    const std::string prefix = "horlogix-";
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    bool session = name.size() > 8 && name.compare(name.size() - 8, 8, ".session") == 0;
    bool socket = name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0;
    if (!(session || socket) || name.find(s.token) != std::string::npos) continue;
    if (socket) {
      // horlogix-TOKEN-PID.sock: the token's first instance or the socket's own process.
      std::size_t dash = name.rfind('-');
      long owner = std::strtol(name.c_str() + dash + 1, nullptr, 10);
      if (!processGone(pid) && !processGone(owner)) continue;
    } else if (!processGone(pid)) {
      continue;
    }
    unlinkat(dirfd(dir), name.c_str(), 0);
  }
  closedir(dir);
}

void takeSlot(State& s) {
  lockRecord();
  if (s.first) {
    s.slot = 0;
  } else {
    s.slot = 1 + static_cast<int>(s.record->nextSlot % (kSlots - 1));
    s.record->nextSlot++;
  }
  s.record->slotPids[s.slot] = static_cast<std::int32_t>(getpid());
  s.record->dialogsShown[s.slot] = 0;
  s.record->frontPending[s.slot] = 0;
  unlockRecord();
}

}  // namespace

State& state() {
  static State s;
  return s;
}

std::string recordPathOf(const std::string& directory, const std::string& token) {
  return directory + "/horlogix-" + token + ".session";
}

std::string channelPathOf(const std::string& directory, const std::string& token, long pid) {
  return directory + "/horlogix-" + token + "-" + std::to_string(pid) + ".sock";
}

std::uintptr_t procedureAnchor() { return reinterpret_cast<std::uintptr_t>(&join); }

void lockRecord() {
  State& s = state();
  if (s.recordFd < 0) return;
  if (s.lockDepth++ == 0) {
    while (flock(s.recordFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

void unlockRecord() {
  State& s = state();
  if (s.recordFd < 0 || s.lockDepth == 0) return;
  if (--s.lockDepth == 0) flock(s.recordFd, LOCK_UN);
}

HINSTANCE join(const JoinOptions& options, std::string* problem) {
  leave();
  State& s = state();
  problem->clear();
  if (!options.runtimeDirectory.empty()) {
    s.directory = options.runtimeDirectory;
    *problem = runtimeDirectoryProblem(s.directory);
  } else {
    s.directory = privateRuntimeDirectory(problem);
  }
  if (!problem->empty()) {
    *problem = "the runtime directory is refused: " + *problem +
               ". Instances will not find each other: make it a directory of your own with "
               "mode 0700, or set XDG_RUNTIME_DIR to one.";
    s.directory.clear();
    return 0;
  }
  s.token = newToken();
  if (!makeOwnRecord(s, problem)) return 0;

  // What the claim publishes: the token and the directory of the session's files, so an
  // instance started with another runtime directory (XDG_RUNTIME_DIR set in one shell and
  // not in another) still finds them.
  std::string published = s.token + "\n" + s.directory;
  std::string claim = backend().claimFirstInstance(published);
  if (claim.empty() && plainName(options.desktopName)) claim = claimByFile(s, options.desktopName);
  std::size_t newline = claim.find('\n');
  std::string firstToken = claim.substr(0, newline);
  std::string firstDirectory = newline == std::string::npos ? s.directory : claim.substr(newline + 1);
  if (firstToken.empty() || !plainName(firstToken)) {
    *problem = "this desktop cannot tell whether another instance runs; running on its own";
    dropRecord(s, true);
    if (s.claimFd >= 0) close(s.claimFd);
    s.claimFd = -1;
    return 0;
  }
  if (firstToken != s.token && firstDirectory != s.directory) {
    std::string theirs = runtimeDirectoryProblem(firstDirectory);
    if (!theirs.empty()) {
      dropRecord(s, true);
      *problem = "another instance runs on this desktop, but its runtime directory is refused: " +
                 theirs;
      return 1;
    }
    dropRecord(s, true);
    s.directory = firstDirectory;
  }
  s.first = firstToken == s.token;
  if (!s.first) {
    dropRecord(s, true);
    if (!openFirstsRecord(s, firstToken, problem)) {
      // A first instance that is just ending has removed its record while its claim
      // still stands: once it is gone, this one may be the first itself.
      static int retries = 0;
      if (retries < 5) {
        ++retries;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        HINSTANCE previous = join(options, problem);
        --retries;
        return previous;
      }
      // Someone runs, so this is a later instance, but it can share nothing.
      s.token.clear();
      return 1;
    }
  }
  s.active = true;
  takeSlot(s);
  if (s.first) sweepDeadSessions(s);
  if (const char* trace = std::getenv("HORLOGIX_SESSION_TRACE"); trace != nullptr && *trace) {
    s.traceFd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  std::string channelProblem;
  if (!openChannel(&channelProblem)) *problem = channelProblem;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(leave);
  }
  return s.first ? 0 : 1;
}

void leave() {
  State& s = state();
  if (s.active && !s.first && !s.dialogShown) sendFrontRequests();
  closeChannel();
  if (s.record != nullptr) {
    if (s.lockDepth > 0) {
      s.lockDepth = 1;
      unlockRecord();
    }
    lockRecord();
    // Whatever road this instance takes out (its dialog ended, an end signal, an exit
    // from anywhere), no word it set, such as the guard of the Settings dialog, stays
    // set behind it.
    if (!s.first) releaseWordsOfThisInstance();
    if (s.record->slotPids[s.slot] == static_cast<std::int32_t>(getpid())) {
      s.record->slotPids[s.slot] = 0;
      s.record->dialogsShown[s.slot] = 0;
    }
    unlockRecord();
  }
  dropRecord(s, s.first);
  if (s.claimFd >= 0) close(s.claimFd);
  if (s.traceFd >= 0) close(s.traceFd);
  s = State{};
}

bool active() { return state().active; }
void noteDialogShown() {
  State& s = state();
  s.dialogShown = true;
  ++s.dialogsOpen;
  if (!s.active || s.record == nullptr) return;
  lockRecord();
  s.record->dialogsShown[s.slot] = static_cast<std::uint32_t>(s.dialogsOpen);
  unlockRecord();
}

void noteDialogEnded() {
  State& s = state();
  if (s.dialogsOpen > 0) --s.dialogsOpen;
  if (!s.active || s.record == nullptr) return;
  lockRecord();
  s.record->dialogsShown[s.slot] = static_cast<std::uint32_t>(s.dialogsOpen);
  unlockRecord();
}
const std::string& token() { return state().token; }

HandleRange windowHandleRange() {
  const State& s = state();
  if (!s.active) return {1, kLastWindowHandle};
  int first = s.slot * kHandlesPerSlot;
  int last = first + kHandlesPerSlot - 1;
  if (first == 0) first = 1;
  if (last > kLastWindowHandle) last = kLastWindowHandle;
  return {static_cast<HANDLE>(first), static_cast<HANDLE>(last)};
}

bool isOtherInstancesHandle(HWND window) {
  const State& s = state();
  if (!s.active || window == 0 || window > kLastWindowHandle) return false;
  return window / kHandlesPerSlot != s.slot;
}

}  // namespace platform::session
