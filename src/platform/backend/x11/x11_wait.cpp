// Sleeping until input, a deadline or an end signal. The timerfd runs on CLOCK_REALTIME
// with an absolute expiry, so the wake-up stays locked to the wall clock's seconds; a
// clock change cancels it (TFD_TIMER_CANCEL_ON_SET) and the core simply asks again,
// finding the time it is now. SIGTERM, SIGINT and SIGHUP arrive through a signalfd and
// are acted on here, in the loop.
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/backend/x11/x11_backend.h"

namespace platform {
namespace {

}  // namespace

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

void armAt(int timerFd, std::int64_t realMs) {
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(realMs / 1000);
  spec.it_value.tv_nsec = static_cast<long>(realMs % 1000) * 1'000'000;
  timerfd_settime(timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void disarm(int timerFd) {
  itimerspec spec{};
  timerfd_settime(timerFd, 0, &spec, nullptr);
}

}  // namespace

void X11Backend::waitForInput(std::int64_t deadlineMs) {
  reportGoneWindows();
  int timeoutMs = -1;
  // A popup or a move whose grabs failed (another client held one) tries again shortly.
  if ((popup_ != 0 && !popupGrabbed_) || (movingIcon_ != 0 && !moveGrabbed_)) {
    grabForPopup();
    grabForMove();
    if ((popup_ != 0 && !popupGrabbed_) || (movingIcon_ != 0 && !moveGrabbed_)) timeoutMs = 20;
  }
  // Sending may read: xcb takes in what arrives while it writes, where poll no longer
  // sees it. So everything goes out first, and then what came in is looked at.
  XFlush(display_);
  if (eventsWaiting()) {
    dispatchPendingEvents();
    forgetBadWindows();
    return;
  }
  if (deadlineMs != kNoDeadline) {
    // Local and real time differ by the zone offset of this moment.
    std::int64_t realNow = realNowMs();
    std::int64_t wakeReal = wakeupForDeadline(deadlineMs) - (nowMs() - realNow);
    if (wakeReal <= realNow) return;
    armAt(timerFd_, wakeReal);
  } else {
    disarm(timerFd_);
  }
  // A negative descriptor is skipped. The last one carries other instances' messages;
  // the core takes them itself once the wait is over.
  pollfd fds[4] = {{ConnectionNumber(display_), POLLIN, 0},
                   {timerFd_, POLLIN, 0},
                   {signalFd_, POLLIN, 0},
                   {watchedFd_, POLLIN, 0}};
  if (poll(fds, 4, timeoutMs) < 0) return;  // EINTR: the caller asks again
  if (fds[1].revents & POLLIN) {
    std::uint64_t expirations = 0;
    // ECANCELED after a clock change is as good as an expiry: the core re-reads the time.
    [[maybe_unused]] ssize_t got = ::read(timerFd_, &expirations, sizeof expirations);
  }
  if (fds[2].revents & POLLIN) takeEndSignals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    dispatchPendingEvents();
  } else if (XEventsQueued(display_, QueuedAlready) == 0) {
    drainedAtMs_ = monotonicCoarseMs();  // the socket had nothing: all is taken in
  }
  forgetBadWindows();
  reportGoneWindows();
}

}  // namespace platform
