// Our windows asked to be shown that the desktop does not show yet. A window manager
// that is starting, or being replaced, can drop a map request; nothing else would ever
// ask again, and the icon would stay unmapped for good. So each request is looked at a
// little later and, while the window is still not shown, sent again: a few times a
// second at first, then every two seconds, and given up after a while (until the next
// request or the next window manager). Nothing is pending while every window is shown,
// so the watch costs no wake-up then.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/backend/backend.h"

namespace platform {

class MapWatch {
 public:
  static constexpr std::int64_t kFirstLookMs = 400;
  static constexpr std::int64_t kLongestWaitMs = 2000;
  static constexpr int kMaxRequests = 12;  // about twenty seconds of trying

  // A map request for the window went out at nowMs.
  void requested(NativeWindow window, std::int64_t nowMs);
  // The window is shown, hidden or gone: nothing more to look at.
  void settled(NativeWindow window);
  // It was found not shown and was asked for again at nowMs.
  void requestedAgain(NativeWindow window, std::int64_t nowMs);
  bool pending(NativeWindow window) const { return entries_.count(window) != 0; }
  // The earliest look due, kNoDeadline when nothing is pending.
  std::int64_t deadline() const;
  // The windows whose look is due at nowMs.
  std::vector<NativeWindow> due(std::int64_t nowMs) const;

 private:
  struct Entry {
    std::int64_t lookAtMs = 0;
    int requests = 1;
  };
  std::map<NativeWindow, Entry> entries_;
};

}  // namespace platform
