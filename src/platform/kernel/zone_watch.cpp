#include "platform/kernel/zone_watch.h"

#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr std::int64_t kPollingMs = 500;

std::optional<std::string> currentTz() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return std::nullopt;
  return std::string(tz);
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace
}  // namespace platform

extern char** environ;

namespace platform {

ZoneWatch::ZoneWatch(std::string zoneFile) : zoneFile_(std::move(zoneFile)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

ZoneWatch::~ZoneWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void ZoneWatch::dropWatches() {
  for (int& watch : watches_) {
    if (watch >= 0) inotify_rm_watch(fd_, watch);
    watch = -1;
  }
}

void ZoneWatch::watchCurrentZone() {
  dropWatches();
  // With TZ set, glibc reads its zone again only for a new TZ, which is compared anyway.
  if (std::getenv("TZ") != nullptr) return;
  const std::string& path = zoneFile_;
  linkName_ = nameOf(path);
  // The directory holding the name: the link (or file) being replaced or removed.
  watches_[0] = inotify_add_watch(fd_, directoryOf(path).c_str(),
                                  IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM |
                                      IN_CLOSE_WRITE | IN_ONLYDIR);
  // The file itself, through every link: written over, or gone (a tzdata upgrade renames
  // a new file onto its name, which takes the old one's last link: IN_ATTRIB).
  watches_[1] = inotify_add_watch(fd_, path.c_str(),
                                  IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                                      IN_MOVE_SELF);
}

void ZoneWatch::takeEvents() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        changed_ = true;
        continue;
      }
      if (event->mask & IN_IGNORED) continue;  // a watch we dropped, or of a file now gone
      std::string name = event->len > 0 ? std::string(event->name) : std::string();
      if (event->wd == watches_[1] || (event->wd == watches_[0] && name == linkName_)) {
        changed_ = true;
      }
    }
  }
}

bool ZoneWatch::mustLookUp(std::int64_t monotonicMs) {
  if (fd_ < 0) {
    if (!changed_ && monotonicMs - lookedUpMs_ < kPollingMs && monotonicMs >= lookedUpMs_)
      return false;
    changed_ = false;
    lookedUpMs_ = monotonicMs;
    return true;
  }
  if (!changed_ && !environmentMayHaveNewTz()) return false;
  std::optional<std::string> tz = currentTz();
  markEnvironment();
  if (!changed_ && tz == tz_) return false;
  changed_ = false;
  tz_ = std::move(tz);
  watchCurrentZone();
  lookedUpMs_ = monotonicMs;
  return true;
}

bool ZoneWatch::environmentMayHaveNewTz() const {
  if (!environmentMarked_ || environ != environment_ || environ == nullptr) return true;
  if (*environmentEnd_ != nullptr) return true;  // an entry was added in place
  if (tzSlot_ == nullptr) return false;
  // The entry is compared as well as its pointer: putenv leaves the caller's string in
  // the environment, and the caller may write a new value into it.
  return *tzSlot_ != tzEntry_ || !tz_ || std::strcmp(tzEntry_ + 3, tz_->c_str()) != 0;
}

void ZoneWatch::markEnvironment() {
  environment_ = environ;
  tzSlot_ = nullptr;
  tzEntry_ = nullptr;
  environmentEnd_ = nullptr;
  environmentMarked_ = environ != nullptr;
  if (!environmentMarked_) return;
  char** slot = environ;
  for (; *slot != nullptr; ++slot) {
    if (tzSlot_ == nullptr && std::strncmp(*slot, "TZ=", 3) == 0) {
      tzSlot_ = slot;
      tzEntry_ = *slot;
    }
  }
  environmentEnd_ = slot;
}

namespace {

std::int64_t offsetAt(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

std::int64_t ZoneWatch::localNowMs() {
  std::int64_t monotonicMs = 0;
  if (fd_ < 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    monotonicMs = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }
  const bool lookUp = mustLookUp(monotonicMs);
  if (lookUp) tzset();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t second = now.tv_sec;
  if (lookUp || second < offsetFrom_ || second > offsetUntil_) {
    // The offset at both ends of this minute of real time: the same at both, it holds for
    // the whole minute (no zone changes its offset twice within a minute); otherwise
    // this is a minute with a change in it, and each second is worked out by itself.
    const std::int64_t minute = second - ((second % 60) + 60) % 60;
    const std::int64_t first = offsetAt(static_cast<time_t>(minute));
    const std::int64_t last = offsetAt(static_cast<time_t>(minute + 59));
    if (first == last) {
      offsetFrom_ = minute;
      offsetUntil_ = minute + 59;
      offsetMs_ = first;
    } else {
      offsetFrom_ = offsetUntil_ = second;
      offsetMs_ = offsetAt(static_cast<time_t>(second));
    }
  }
  return second * 1000 + offsetMs_ + now.tv_nsec / 1'000'000;
}

}  // namespace platform
