// Reading and atomically rewriting profile files; see profile_file.h.
#include "platform/kernel/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <ctime>

namespace platform {

namespace {

constexpr std::size_t kCopyBytes = 64 * 1024;
// Up to this size a file's text is held whole while several changes are made to it.
constexpr off_t kWholeTextBytes = 4 * 1024 * 1024;

// Closes a descriptor at the end of its scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Sequential reads from a descriptor; a read error ends the stream and is remembered,
// so that a write is never planned on half a file.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      failed_ = true;
      return 0;
    }
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

// What a file that is not a regular one is, for the line that says so.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Opens a regular file for reading; a FIFO or device would block or never end, so it is
// opened without waiting and refused. On failure *why says why, "" for a missing file.
int openRegularFile(int dirFd, const char* path, std::string* why = nullptr) {
  const int fd = openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (why != nullptr) *why = error == ENOENT ? "" : std::strerror(error);
    errno = error;
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (why != nullptr) *why = "it is " + kindOf(info.st_mode) + ", not a settings file";
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool copyRange(int from, std::uint64_t offset, std::uint64_t length, int to, char* buffer) {
  while (length > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBytes));
    const ssize_t n = pread(from, buffer, want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the old file shrank under us: do not write half of it
    if (!writeAll(to, buffer, static_cast<std::size_t>(n))) return false;
    offset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  return true;
}

// The file a write must replace: the end of a chain of symbolic links rather than the
// link, so that a settings file kept elsewhere (a dotfile manager's link) is written
// through. The end need not exist yet: a write then creates it. A chain that loops or
// runs too long is written as the link itself would be refused: the name is returned
// unchanged and the write replaces nothing it cannot read.
std::string writeTarget(const std::string& path) {
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    if (link.front() != '/') {
      const std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
    }
    current = link;
  }
  return path;
}

// Whether the user may write the file, as the system answers it (mode, groups, access
// lists, read-only mounts). Root passes that test for any file, so for root the owner's
// write bit decides as well: a file made read-only stays so.
bool userMayWrite(int dirFd, const char* base, const struct stat& info) {
  if (geteuid() == 0 && (info.st_mode & S_IWUSR) == 0) return false;
  return faccessat(dirFd, base, W_OK, AT_EACCESS) == 0;
}

// A temporary of this file's writes: "." + base + "." + the six characters mkostemp
// puts in place of XXXXXX.
bool isTemporaryOf(const char* name, const std::string& base) {
  const std::size_t prefix = base.size() + 2;
  if (std::strlen(name) != prefix + 6 || name[0] != '.' ||
      std::strncmp(name + 1, base.c_str(), base.size()) != 0 || name[prefix - 1] != '.') {
    return false;
  }
  for (const char* c = name + prefix; *c != '\0'; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  }
  return true;
}

// Removes the temporaries that killed writes left. The caller holds the directory's
// lock, so no write of ours is between creating its temporary and locking it; a writer
// holds the lock on its temporary until it is renamed, so a temporary that can be
// locked has no writer any more.
void removeOrphanedTemporaries(int dirFd, const std::string& base) {
  const int scanFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = fdopendir(scanFd);
  if (dir == nullptr) {
    close(scanFd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    if (!isTemporaryOf(entry->d_name, base)) continue;
    FileDescriptor temp(openat(dirFd, entry->d_name,
                               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (temp.get() < 0 || fstat(temp.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (flock(temp.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is still at work
    unlinkat(dirFd, entry->d_name, 0);
  }
  closedir(dir);
}

// Each settings file has its directory swept once per process, at its first read or
// write (keyed by the name read and by the file written, which are the same unless a
// link lies between them).
bool firstUseOf(const std::string& target) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  std::lock_guard<std::mutex> lock(mutex);
  return swept.insert(target).second;
}

void splitPath(const std::string& target, std::string* dir, std::string* base) {
  const std::size_t slash = target.rfind('/');
  *dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  *base = slash == std::string::npos ? target : target.substr(slash + 1);
}

// The sweep at a read: only when no write holds the directory, which a read must not
// wait for.
void sweepBeforeFirstRead(const std::string& path) {
  if (!firstUseOf(path)) return;
  const std::string target = writeTarget(path);
  std::string dir, base;
  splitPath(target, &dir, &base);
  FileDescriptor dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0 || base.empty()) return;
  if (flock(dirFd.get(), LOCK_EX | LOCK_NB) != 0) return;
  removeOrphanedTemporaries(dirFd.get(), base);
}

bool writeNewText(int oldFd, const ProfileEdit& edit, int tempFd) {
  std::unique_ptr<char[]> buffer(new char[kCopyBytes]);
  for (const ProfileEdit::Piece& piece : edit.pieces) {
    const bool ok = piece.copyLength > 0
                        ? copyRange(oldFd, piece.copyFrom, piece.copyLength, tempFd, buffer.get())
                        : writeAll(tempFd, piece.text.data(), piece.text.size());
    if (!ok) return false;
  }
  return fsync(tempFd) == 0;
}

// The last file read, held whole, so that the next read of it (a start reads some twenty
// values) costs one stat instead of an open and a scan. It stands for the file while
// the file's device, inode, size, mode and change and modification times stay what they
// were. Those times advance by the kernel's clock tick, so a file changed less than a
// second before it was read is not held: a change of the same size in the same tick
// would not show in them.
constexpr off_t kHeldTextBytes = 64 * 1024;
constexpr long long kSettledNs = 1'000'000'000;

struct HeldFile {
  std::string path;
  struct stat identity {};
  std::string text;
};

std::mutex heldMutex;
HeldFile held;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mode == b.st_mode && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

long long nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// Whether the file's times are old enough to tell any later change (also false for times
// in the future, a clock set back).
bool settled(const struct stat& info) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long latest = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
  return nanoseconds(now) - latest >= kSettledNs;
}

void forgetHeldFile() {
  std::lock_guard<std::mutex> lock(heldMutex);
  held = HeldFile{};
}

// The text of the held file when `path` still names it.
std::optional<std::string> heldText(const std::string& path) {
  std::lock_guard<std::mutex> lock(heldMutex);
  if (held.path.empty() || held.path != path) return std::nullopt;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !sameFile(info, held.identity)) return std::nullopt;
  return held.text;
}

// Reads the whole of a small regular file at `fd`; false on a read error (what was read
// is in *text) or when the file is not one to hold whole.
bool readWhole(int fd, const struct stat& info, std::string* text, int* failed) {
  *failed = 0;
  if (!S_ISREG(info.st_mode) || info.st_size > kHeldTextBytes) return false;
  text->resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == text->size()) text->resize(text->size() * 2);
    const ssize_t n = ::read(fd, text->data() + got, text->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *failed = errno;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text->resize(got);
  return *failed == 0;
}

}  // namespace

std::optional<std::string> readProfileValue(const std::string& path, const std::string& section,
                                            const std::string& key, std::string* problem) {
  sweepBeforeFirstRead(path);
  if (std::optional<std::string> text = heldText(path)) {
    StringSource source(*text);
    return findProfileValue(source, section, key);
  }
  std::string why;
  FileDescriptor fd(openRegularFile(AT_FDCWD, path.c_str(), &why));
  if (fd.get() < 0) {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  }
  struct stat info {};
  std::string text;
  int failed = 0;
  if (fstat(fd.get(), &info) == 0 && readWhole(fd.get(), info, &text, &failed)) {
    // Held only when what was read is the whole of the file as it stands.
    struct stat after {};
    if (fstat(fd.get(), &after) == 0 && sameFile(info, after) &&
        text.size() == static_cast<std::size_t>(info.st_size) && settled(info)) {
      std::lock_guard<std::mutex> lock(heldMutex);
      held = HeldFile{path, info, text};
    }
    StringSource source(text);
    return findProfileValue(source, section, key);
  }
  if (failed != 0) {
    StringSource source(text);
    std::optional<std::string> value = findProfileValue(source, section, key);
    if (problem != nullptr) *problem = std::string("reading it failed: ") + std::strerror(failed);
    return value;
  }
  FileSource source(fd.get());
  std::optional<std::string> value = findProfileValue(source, section, key);
  if (source.failed() && problem != nullptr) *problem = std::string("reading it failed: ") + std::strerror(errno);
  return value;
}

bool readProfileValueAfter(const std::string& path, const std::vector<ProfileChange>& changes,
                           const std::string& section, const std::string& key,
                           std::optional<std::string>* value) {
  for (const ProfileChange& change : changes) {
    if (!isWritableProfileChange(change)) return false;  // the write would refuse them all
  }
  sweepBeforeFirstRead(path);
  std::string text;
  if (std::optional<std::string> held = heldText(path)) {
    text = std::move(*held);
  } else {
    FileDescriptor fd(openRegularFile(AT_FDCWD, path.c_str()));
    if (fd.get() < 0) {
      if (errno != ENOENT) return false;  // there but not readable: the write decides
    } else {
      struct stat info {};
      int failed = 0;
      if (fstat(fd.get(), &info) != 0 || !readWhole(fd.get(), info, &text, &failed)) return false;
    }
  }
  for (const ProfileChange& change : changes) {
    StringSource source(text);
    ProfileEdit step = planProfileWrite(source, change);
    if (step.changed) text = applyProfileEdit(text, step);
  }
  StringSource source(text);
  *value = findProfileValue(source, section, key);
  return true;
}

bool writeProfileChange(const std::string& path, const ProfileChange& change, std::string* problem) {
  return writeProfileChanges(path, std::vector<ProfileChange>{change}, problem);
}

bool writeProfileChanges(const std::string& path, const std::vector<ProfileChange>& changes,
                         std::string* problem) {
  std::string ignored;
  std::string& why = problem != nullptr ? *problem : ignored;
  why.clear();
  auto failed = [&why](std::string reason) {
    why = std::move(reason);
    return false;
  };
  auto systemError = [&failed](const char* what) { return failed(what + std::string(std::strerror(errno))); };
  if (path.empty() || changes.empty()) return false;
  forgetHeldFile();  // the file is replaced: the next read looks at it anew
  bool deletion = true;
  for (const ProfileChange& change : changes) {
    if (!isWritableProfileChange(change)) return false;
    if (change.key && change.value) deletion = false;
  }
  const std::string target = writeTarget(path);
  std::string dir, base;
  splitPath(target, &dir, &base);
  if (base.empty()) return false;

  // The directory's own lock serializes every writer of files in it.
  FileDescriptor dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0) {
    if (deletion && errno == ENOENT) return true;  // nothing there to delete
    return systemError(("its directory " + dir + " cannot be opened: ").c_str());
  }
  while (flock(dirFd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return systemError("its directory cannot be locked: ");
  }
  if (firstUseOf(target)) removeOrphanedTemporaries(dirFd.get(), base);

  std::string openProblem;
  FileDescriptor oldFd(openRegularFile(dirFd.get(), base.c_str(), &openProblem));
  struct stat oldInfo {};
  if (oldFd.get() >= 0) {
    if (fstat(oldFd.get(), &oldInfo) != 0) return systemError("");
    // A file the user may not write is the user's choice: it is never replaced.
    if (!userMayWrite(dirFd.get(), base.c_str(), oldInfo)) {
      char mode[16];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(oldInfo.st_mode & 07777));
      return failed(std::string("the file may not be written (mode ") + mode + ")");
    }
  } else if (errno != ENOENT) {
    return failed(openProblem);  // present but unreadable, or not a regular file: never replace it
  }

  // One change is planned against the old file as it streams by; several are carried out
  // one after the other on its text, so that all of them go into one new file. A file
  // too large to hold takes them one at a time instead, each its own replacement.
  if (changes.size() > 1 && oldFd.get() >= 0 && oldInfo.st_size > kWholeTextBytes) {
    oldFd.reset();
    dirFd.reset();  // the lock goes with it: each write takes it again
    for (const ProfileChange& change : changes) {
      if (!writeProfileChanges(path, std::vector<ProfileChange>{change}, problem)) return false;
    }
    return true;
  }
  ProfileEdit edit;
  if (changes.size() == 1) {
    if (oldFd.get() >= 0) {
      FileSource source(oldFd.get());
      edit = planProfileWrite(source, changes.front());
      if (source.failed()) return systemError("reading it failed: ");
    } else {
      StringSource empty("");
      edit = planProfileWrite(empty, changes.front());
    }
  } else {
    std::string text;
    if (oldFd.get() >= 0) {
      text.resize(static_cast<std::size_t>(oldInfo.st_size));
      std::size_t have = 0;
      while (have < text.size()) {
        const ssize_t n = pread(oldFd.get(), text.data() + have, text.size() - have, static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemError("reading it failed: ");
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
      }
      text.resize(have);
    }
    for (const ProfileChange& change : changes) {
      StringSource source(text);
      ProfileEdit step = planProfileWrite(source, change);
      if (!step.changed) continue;
      text = applyProfileEdit(text, step);
      edit.changed = true;
    }
    edit.pieces.assign(1, ProfileEdit::Piece{0, 0, std::move(text)});
  }
  if (!edit.changed) return true;

  std::string tempPath = dir + "/." + base + ".XXXXXX";
  FileDescriptor tempFd(mkostemp(tempPath.data(), O_CLOEXEC));
  if (tempFd.get() < 0) return systemError(("cannot make a new file in " + dir + ": ").c_str());
  // Held until the rename: a temporary nobody holds is what a killed write left.
  bool ok = flock(tempFd.get(), LOCK_EX) == 0;
  if (ok && oldFd.get() >= 0) {
    ok = fchmod(tempFd.get(), oldInfo.st_mode & 07777) == 0;
    if (ok && (oldInfo.st_uid != geteuid() || oldInfo.st_gid != getegid())) {
      // Only a privileged writer can hand the file back to its owner; others keep theirs.
      [[maybe_unused]] const int ignored = fchown(tempFd.get(), oldInfo.st_uid, oldInfo.st_gid);
    }
  }
  ok = ok && writeNewText(oldFd.get(), edit, tempFd.get());
  int error = ok ? 0 : errno;
  if (close(tempFd.release()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(tempPath.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(tempPath.c_str());
    errno = error;
    return systemError("");
  }
  // The rename itself is made durable too; a failure here no longer endangers the file.
  fsync(dirFd.get());
  return true;
}

}  // namespace platform
