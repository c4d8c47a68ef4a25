// Knowing when the local time zone may have changed without asking every second. glibc
// looks the zone up again only when tzset() runs: with TZ unset each call walks the path
// of /etc/localtime and stats it (an idle clock did that once a second); with TZ set it
// reads again only when TZ has a new value. So the kernel tells us (inotify) when
// /etc/localtime, the link that names it, or the file it leads to is written, replaced
// or removed, and TZ is compared, without a system call, at each look. Where inotify
// cannot be had, the zone is looked up twice a second as before.
//
// Looking at TZ does not search the environment each time: setenv, putenv and unsetenv
// either give the environment a new array or write the slots they change, so the slot
// that held TZ, the array's end and the array itself are compared with what they were,
// and only a difference asks getenv again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class ZoneWatch {
 public:
  // zoneFile: the file glibc reads while TZ is unset (a test gives another).
  explicit ZoneWatch(std::string zoneFile = "/etc/localtime");
  ~ZoneWatch();
  ZoneWatch(const ZoneWatch&) = delete;
  ZoneWatch& operator=(const ZoneWatch&) = delete;

  // For the wait to poll: readable when something watched changed; -1 when not watching.
  int descriptor() const { return fd_; }
  // Takes in what the descriptor reports; call when poll found it readable.
  void takeEvents();
  // Whether the zone must be looked up again (tzset) now: the first time, after a
  // reported change or a new TZ, and every 500 ms when nothing can be watched. The
  // watches follow the zone file named after the lookup.
  bool mustLookUp(std::int64_t monotonicMs);

  // Local time in milliseconds since 1970 now (the real time plus the zone's offset at
  // this moment). The offset is worked out once per minute of real time (at its first
  // and last second: when they agree, the whole minute has that offset), every second of
  // a minute in which the zone changes its offset, and again whenever the zone must be
  // looked up.
  // The monotonic clock is read only where nothing can be watched.
  std::int64_t localNowMs();

 private:
  void watchCurrentZone();
  void dropWatches();
  bool environmentMayHaveNewTz() const;
  void markEnvironment();

  std::string zoneFile_;
  int fd_ = -1;
  bool changed_ = true;
  std::optional<std::string> tz_;  // TZ at the last lookup
  std::string linkName_;           // the zone file's name in its directory
  int watches_[2] = {-1, -1};      // the link's directory, the file through the link
  std::int64_t lookedUpMs_ = 0;
  // The environment as it was at the last look at TZ (see above).
  char** environment_ = nullptr;
  char** tzSlot_ = nullptr;        // the slot holding "TZ=...", null when TZ was unset
  const char* tzEntry_ = nullptr;  // what that slot held
  char** environmentEnd_ = nullptr;  // the slot of the array's ending null
  bool environmentMarked_ = false;
  // The offset of local from real time for the real seconds offsetFrom_..offsetUntil_.
  std::int64_t offsetFrom_ = 1;
  std::int64_t offsetUntil_ = 0;
  std::int64_t offsetMs_ = 0;
};

}  // namespace platform
