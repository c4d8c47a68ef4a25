// Timers are due at whole periods after SetTimer; while the thread is busy, one message
// at most waits and the missed periods are lost.
#include <gtest/gtest.h>

#include "platform/core/desktop_fixture.h"
#include "platform/core/timers.h"

namespace {

using testing_support::DesktopTest;

// Runs the loop until it is idle once, counting the timer messages it gets meanwhile.
int countTimerMessages(platform::HeadlessDesktop* desktop, HWND w) {
  // The posted quit message makes GetMessage return 0, which is what ends the loop below.
  desktop->setInputHook([] { PostQuitMessage(0); });
  int count = 0;
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    // Messages are counted but not dispatched, so no window or timer procedure runs here.
    if (msg.message == WM_TIMER && msg.hwnd == w) ++count;
  }
  return count;
}

TEST_F(DesktopTest, MissedPeriodsLeaveOneWaitingMessage) {
  struct Case {
    std::int64_t advanceMs;
    bool waiting;
    std::int64_t nextDueAfterStart;
  };
  // A timer is due at exactly its period, so 1000 already counts while 999 does not. After 5500 ms
  // five periods have passed, yet one message waits and the next due time is 6000, the following
  // whole period.
  const Case cases[] = {
      {999, false, 1000}, {1000, true, 2000}, {1001, true, 2000},
      {5500, true, 6000}, {60000, true, 61000},
  };
  for (const Case& c : cases) {
    // nextTimerDueMs takes no window, so a timer left from the case before could be the one it
    // reports; hence the set-up for each case.
    SetUp();
    HWND w = makeWindow();
    std::int64_t start = desktop->nowMs();
    ASSERT_EQ(SetTimer(w, 1, 1000, nullptr), 1);
    desktop->advanceClockMs(c.advanceMs);
    EXPECT_EQ(platform::updateTimers(desktop->nowMs()), c.waiting) << c.advanceMs;
    if (c.waiting) {
      // A timer whose message still waits has no deadline; it gets its next one once the message
      // has been read, as the last check of the loop shows.
      EXPECT_EQ(platform::nextTimerDueMs(), platform::kNoDeadline) << c.advanceMs;
      // Two releases against one expected message show that the missed periods are really gone,
      // not just held back.
      desktop->releaseTimer();
      desktop->releaseTimer();
      EXPECT_EQ(countTimerMessages(desktop, w), 1) << c.advanceMs;
    }
    EXPECT_EQ(platform::nextTimerDueMs() - start, c.nextDueAfterStart) << c.advanceMs;
  }
}

TEST_F(DesktopTest, TimerMessagesWaitForTheDesktopToReleaseThem) {
  HWND w = makeWindow();
  SetTimer(w, 1, 1000, nullptr);
  desktop->advanceClockMs(1000);
  EXPECT_EQ(countTimerMessages(desktop, w), 0);
  desktop->releaseTimer();
  EXPECT_EQ(countTimerMessages(desktop, w), 1);
}

TEST_F(DesktopTest, ClockGoingBackKeepsThePhase) {
  HWND w = makeWindow();
  std::int64_t start = desktop->nowMs();
  SetTimer(w, 1, 1000, nullptr);
  // The clock now stands 250 ms into a second one hour earlier. The next due time is 750 ms ahead
  // on the old grid, not an hour away at start + 1000.
  desktop->setClockMs(start - 3600 * 1000 + 250);
  platform::updateTimers(desktop->nowMs());
  EXPECT_EQ(platform::nextTimerDueMs(), start - 3600 * 1000 + 1000);
}

TEST_F(DesktopTest, KilledAndFailingTimers) {
  HWND w = makeWindow();
  SetTimer(w, 1, 1000, nullptr);
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  EXPECT_EQ(platform::nextTimerDueMs(), platform::kNoDeadline);
  EXPECT_EQ(SetTimer(0x4444, 1, 1000, nullptr), 0);  // no such window
  platform::setTimersFail(true);
  EXPECT_EQ(SetTimer(w, 1, 1000, nullptr), 0);
}

TEST_F(DesktopTest, DestroyingAWindowKillsItsTimers) {
  HWND w = makeWindow();
  SetTimer(w, 1, 1000, nullptr);
  DestroyWindow(w);
  EXPECT_EQ(platform::nextTimerDueMs(), platform::kNoDeadline);
}

}  // namespace
