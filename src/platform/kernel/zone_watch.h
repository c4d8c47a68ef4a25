// Knowing when the local time zone may have changed without asking every second. glibc
// looks the zone up again only when tzset() runs: with TZ unset each call walks the path
// of /etc/localtime and stats it (an idle clock did that once a second); with TZ set it
// reads again only when TZ has a new value. So the kernel tells us (inotify) when
// /etc/localtime, the link that names it, or the file it leads to is written, replaced
// or removed, and TZ is compared, without a system call, at each look. Where inotify
// cannot be had, the zone is looked up twice a second as before.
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

 private:
  void watchCurrentZone();
  void dropWatches();

  std::string zoneFile_;
  int fd_ = -1;
  bool changed_ = true;
  std::optional<std::string> tz_;  // TZ at the last lookup
  std::string linkName_;           // the zone file's name in its directory
  int watches_[2] = {-1, -1};      // the link's directory, the file through the link
  std::int64_t lookedUpMs_ = 0;
};

}  // namespace platform
