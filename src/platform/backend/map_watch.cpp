/*
 * Keeps one entry per window with its next look and its number of requests. The caller passes in
 * the clock, takes the windows from due and must answer each with settled or requestedAgain, or it
 * stays due.
 */
#include "platform/backend/map_watch.h"

#include <algorithm>

namespace platform {

void MapWatch::requested(NativeWindow window, std::int64_t nowMs) {
  entries_[window] = Entry{nowMs + kFirstLookMs, 1};
}

void MapWatch::settled(NativeWindow window) { entries_.erase(window); }

void MapWatch::requestedAgain(NativeWindow window, std::int64_t nowMs) {
  auto found = entries_.find(window);
  if (found == entries_.end()) return;
  Entry& entry = found->second;
  if (++entry.requests > kMaxRequests) {
    entries_.erase(found);
    return;
  }
  // The waits double up to the cap: 400, 800, 1600, then 2000 ms. With twelve requests they add up
  // to 20800 ms.
  entry.lookAtMs = nowMs + std::min(kFirstLookMs << (entry.requests - 1), kLongestWaitMs);
}

std::int64_t MapWatch::deadline() const {
  std::int64_t soonest = kNoDeadline;
  for (const auto& [window, entry] : entries_) {
    if (soonest == kNoDeadline || entry.lookAtMs < soonest) soonest = entry.lookAtMs;
  }
  return soonest;
}

std::vector<NativeWindow> MapWatch::due(std::int64_t nowMs) const {
  std::vector<NativeWindow> windows;
  for (const auto& [window, entry] : entries_) {
    if (entry.lookAtMs <= nowMs) windows.push_back(window);
  }
  return windows;
}

}  // namespace platform
