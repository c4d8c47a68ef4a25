// Timers. The backend says when a timer falls due first and what becomes of it when the
// clock goes back (the simulated desktop: whole periods after it was set; the real one:
// on the wall clock's whole seconds); after that it is due at whole periods. While the thread is busy,
// at most one timer message waits per timer: the periods that pass meanwhile are lost,
// never queued, so a slow tick never causes a burst of catch-up ticks.
#include "platform/core/timers.h"

#include <algorithm>

#include "platform/core/window_manager.h"

namespace platform {
namespace {

// The first due time after `now` on the timer's grid of periods.
std::int64_t nextOnGrid(const Timer& t, std::int64_t now) {
  std::int64_t behind = now - t.nextDueMs;
  if (behind < 0) return t.nextDueMs;
  return t.nextDueMs + (behind / t.periodMs + 1) * t.periodMs;
}

}  // namespace

bool updateTimers(std::int64_t nowMs) {
  bool any = false;
  for (Timer& t : windowManager().timers) {
    if (nowMs >= t.nextDueMs) {
      t.waiting = true;
      t.nextDueMs = nextOnGrid(t, nowMs);
    } else if (t.nextDueMs - nowMs > t.periodMs) {
      t.nextDueMs = backend().timerDueAfterClockWentBack(t.nextDueMs, t.periodMs, nowMs);
    }
    any = any || t.waiting;
  }
  return any;
}

std::int64_t nextTimerDueMs() {
  std::int64_t best = kNoDeadline;
  for (const Timer& t : windowManager().timers) {
    if (t.waiting) continue;
    if (best == kNoDeadline || t.nextDueMs < best) best = t.nextDueMs;
  }
  return best;
}

bool takeWaitingTimer(MSG* msg, std::int64_t nowMs) {
  for (Timer& t : windowManager().timers) {
    if (!t.waiting) continue;
    t.waiting = false;
    *msg = MSG{};
    msg->hwnd = t.window;
    msg->message = WM_TIMER;
    msg->wParam = t.id;
    msg->time = static_cast<DWORD>(nowMs);
    return true;
  }
  return false;
}

void removeTimersOf(HWND window) {
  auto& timers = windowManager().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [window](const Timer& t) { return t.window == window; }),
               timers.end());
}

void setTimersFail(bool fail) { windowManager().timersFail = fail; }

}  // namespace platform

using platform::windowManager;

UINT SetTimer(HWND window, UINT id, UINT elapseMs, TimerProcedure) {
  platform::WindowManager& wm = windowManager();
  if (wm.timersFail || wm.findOwn(window) == nullptr || id == 0) return 0;
  std::int64_t period = std::max<std::int64_t>(elapseMs, 1);
  std::int64_t now = platform::backend().nowMs();
  for (platform::Timer& t : wm.timers) {
    if (t.window == window && t.id == id) {
      t.periodMs = period;
      t.nextDueMs = platform::backend().firstTimerDueMs(now, period);
      t.waiting = false;
      return id;
    }
  }
  wm.timers.push_back(
      platform::Timer{window, id, period, platform::backend().firstTimerDueMs(now, period), false});
  return id;
}

BOOL KillTimer(HWND window, UINT id) {
  auto& timers = windowManager().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const platform::Timer& t) {
    return t.window == window && t.id == id;
  });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
