// Timers on a real desktop keep to the wall clock: a timer whose period is whole seconds
// falls due on whole periods of the local clock, whatever moment it was set, so that a
// once-a-second tick reads every second once. No X11 here, so that the rule can be
// tried on a simulated clock.
#pragma once

#include <cstdint>

namespace platform {

// The wall-clock moment (local milliseconds) to wake up at for a deadline: a deadline on
// a whole second wakes kSecondLagMs after it, so the reading made on waking falls inside
// that second whatever the clock's jitter.
constexpr std::int64_t kSecondLagMs = 30;
constexpr std::int64_t wakeupForDeadline(std::int64_t deadlineMs) {
  return deadlineMs % 1000 == 0 ? deadlineMs + kSecondLagMs : deadlineMs;
}

// How far the clock may go back before the timer stops waiting for the seconds it has
// already read and starts over on the new time.
constexpr std::int64_t kClockStepBackHoldMs = 2000;

constexpr std::int64_t wallClockFirstDueMs(std::int64_t nowMs, std::int64_t periodMs) {
  if (periodMs % 1000 != 0 || nowMs < 0) return nowMs + periodMs;
  return (nowMs / periodMs + 1) * periodMs;
}

// A small step back (a correction of the clock) holds the timer until the clock is past
// what was read already, so no second is read twice; a larger one starts the grid again
// at the next whole period of the new time.
constexpr std::int64_t wallClockDueAfterStepBackMs(std::int64_t dueMs, std::int64_t periodMs,
                                                   std::int64_t nowMs) {
  if (dueMs - nowMs <= periodMs + kClockStepBackHoldMs) return dueMs;
  return wallClockFirstDueMs(nowMs, periodMs);
}

}  // namespace platform
