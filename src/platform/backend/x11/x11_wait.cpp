// Sleeping until input, a deadline or an end signal. The timerfd runs on CLOCK_REALTIME
// with an absolute expiry, so the wake-up stays locked to the wall clock's seconds; a
// clock change cancels it (TFD_TIMER_CANCEL_ON_SET) and the core simply asks again,
// finding the time it is now. SIGTERM, SIGINT and SIGHUP arrive through a signalfd and
// are acted on here, in the loop.
#include <malloc.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/backend/x11/x11_backend.h"
#include "platform/kernel/startup_pages.h"

namespace platform {

std::int64_t monotonicCoarseMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

namespace {

std::int64_t realNowMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The zone offset between local and real time is whole seconds; the two clock reads that
// measure it may straddle a millisecond, which the rounding takes out.
constexpr std::int64_t kSettledMs = 2000;

std::int64_t wholeSeconds(std::int64_t ms) {
  return (ms >= 0 ? (ms + 500) / 1000 : (ms - 500) / 1000) * 1000;
}

}  // namespace

// The timer repeats each second from the time it was set to, so the usual wake-up, one
// second after the last, needs no system call to set it.
void X11Backend::armTimer(std::int64_t realMs) {
  if (realMs == timerNextMs_) return;
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(realMs / 1000);
  spec.it_value.tv_nsec = static_cast<long>(realMs % 1000) * 1'000'000;
  spec.it_interval.tv_sec = kTimerPeriodMs / 1000;
  timerNextMs_ =
      timerfd_settime(timerFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0
          ? realMs
          : kTimerUnset;
}

void X11Backend::disarmTimer() {
  if (timerNextMs_ == kTimerOff) return;
  itimerspec spec{};
  timerfd_settime(timerFd_, 0, &spec, nullptr);
  timerNextMs_ = kTimerOff;
}

// The windows shown since the last wait are mapped before the settings are written (the
// first start writes a new file, its sync taking milliseconds), not after.
void X11Backend::beforeWait() {
  mapDeferredWindows();
  flush();
}

void X11Backend::waitForInput(std::int64_t deadlineMs) {
  watchFresh_ = false;  // what the watch's connection holds is taken in after every wait
  reportGoneWindows();
  mapDeferredWindows();
  lookAtPendingMaps();
  int timeoutMs = -1;
  // A popup or a move whose grabs failed (another client held one) tries again shortly.
  if ((popup_ != 0 && !popupGrabbed_) || (movingIcon_ != 0 && !moveGrabbed_)) {
    grabForPopup();
    grabForMove();
    if ((popup_ != 0 && !popupGrabbed_) || (movingIcon_ != 0 && !moveGrabbed_)) timeoutMs = 20;
  }
  // Sending may read: xcb takes in what arrives while it writes, where poll no longer
  // sees it. So everything goes out first, and then what came in is looked at.
  flush();
  if (titlesToRestore_) restoreTitlesNow();  // the first maps are out: see the header
  if (!propertyWatchTried_) openPropertyWatch();  // likewise
  if (eventsWaiting()) {
    dispatchPendingEvents();
    forgetBadWindows();
    return;
  }
  if (deadlineMs != kNoDeadline) {
    // Local and real time differ by the zone offset of this moment.
    std::int64_t realNow = realNowMs();
    std::int64_t wakeReal = wakeupForDeadline(deadlineMs) - wholeSeconds(nowMs() - realNow);
    if (wakeReal <= realNow) return;
    armTimer(wakeReal);
  } else {
    disarmTimer();
  }
  // What start-up used and freed (font matching, the main window's first size) goes
  // back to the system once the program has settled into its once-a-second rhythm.
  if (!startupTrimmed_ && monotonicCoarseMs() - openedAtMs_ >= kSettledMs) {
    dropStartupPages();  // the code and read-only data only start-up ran through
    malloc_trim(0);      // after it, so that its reading of smaps goes back too
    startupTrimmed_ = true;
  }
  // A negative descriptor is skipped. The fourth carries other instances' messages, which
  // the core takes itself once the wait is over; the last tells of a new time zone.
  // The sixth is the panel's bus, when the icon is in a panel.
  if (panelProcessSoon()) panelProcess();
  short panelEvents = 0;
  int panelFd = panelDescriptor(&panelEvents);
  pollfd fds[6] = {{ConnectionNumber(display_), POLLIN, 0},
                   {timerFd_, POLLIN, 0},
                   {signalFd_, POLLIN, 0},
                   {watchedFd_, POLLIN, 0},
                   {zoneWatch_.descriptor(), POLLIN, 0},
                   {panelFd, panelEvents, 0}};
  timeoutMs = mapWatchTimeoutMs(timeoutMs);
  if (poll(fds, 6, timeoutMs) < 0) return;  // EINTR: the caller asks again
  if (fds[5].revents != 0) panelProcess();
  if (fds[1].revents & POLLIN) {
    std::uint64_t expirations = 0;
    // ECANCELED after a clock change is as good as an expiry: the core re-reads the time,
    // and the timer is set anew.
    ssize_t got = ::read(timerFd_, &expirations, sizeof expirations);
    if (got == static_cast<ssize_t>(sizeof expirations) && timerNextMs_ != kTimerUnset) {
      timerNextMs_ += static_cast<std::int64_t>(expirations) * kTimerPeriodMs;
    } else {
      timerNextMs_ = kTimerUnset;
    }
  }
  if (fds[2].revents & POLLIN) takeEndSignals();
  if (fds[3].revents != 0) watchedReady_ = true;
  if (fds[4].revents & POLLIN) zoneWatch_.takeEvents();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    dispatchPendingEvents();
  } else if (QLength(display_) == 0) {
    drainedAtMs_ = monotonicCoarseMs();  // the socket had nothing: all is taken in
  }
  forgetBadWindows();
  reportGoneWindows();
}

}  // namespace platform
