// The real desktop's timer rule, run by the real message loop on a clock the test moves:
// a 1000 ms timer falls due on whole seconds whatever moment it was set, each tick reads
// a second of its own, and a clock set forward or back neither repeats nor skips a
// second. The clock is simulated because the machine's cannot be set in a test; the
// sleep it models is the X11 backend's (an absolute timerfd that a clock change cancels).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/backend/wall_clock_timer.h"
#include "platform/win16.h"

namespace {

using platform::kNoDeadline;

// Sleeps to the wake-up moment of each deadline (a few milliseconds late, as a busy
// machine wakes), or until a scheduled clock change, which cuts the sleep short.
class WallClockDesktop : public platform::HeadlessDesktop {
 public:
  struct ClockStep {
    std::int64_t atMs;  // when the clock shows this...
    std::int64_t byMs;  // ...it is set forward (positive) or back
  };

  std::vector<ClockStep> steps;
  bool justStepped = false;
  std::int64_t endMs = 0;
  std::uint32_t lateness = 12345;

  std::int64_t firstTimerDueMs(std::int64_t now, std::int64_t period) override {
    return platform::wallClockFirstDueMs(now, period);
  }
  std::int64_t timerDueAfterClockWentBack(std::int64_t due, std::int64_t period,
                                          std::int64_t now) override {
    return platform::wallClockDueAfterStepBackMs(due, period, now);
  }
  bool consumeTimerRelease() override { return true; }
  void waitForInput(std::int64_t deadline) override {
    std::int64_t wake = deadline == kNoDeadline ? endMs : platform::wakeupForDeadline(deadline);
    if (!steps.empty() && steps.front().atMs <= wake) {
      setClockMs(steps.front().atMs + steps.front().byMs);
      steps.erase(steps.begin());
      justStepped = true;
      return;
    }
    lateness = lateness * 1103515245u + 12345u;
    setClockMs(std::max(wake, nowMs()) + (lateness >> 16) % 15);
    if (nowMs() >= endMs) PostQuitMessage(0);
  }
};

struct Tick {
  std::int64_t ms;  // the clock at a timer message
  bool firstAfterStep;
};
std::vector<Tick> gTicks;

LRESULT recordTicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto& desktop = static_cast<WallClockDesktop&>(platform::backend());
    gTicks.push_back({desktop.nowMs(), desktop.justStepped});
    desktop.justStepped = false;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

struct Story {
  const char* name;
  std::int64_t setAtMs;  // the moment SetTimer runs
  std::vector<WallClockDesktop::ClockStep> steps;
  bool readsTen = true;  // false when the clock jumps over 10:00:00
};

// 10:00:00 on some day, in local milliseconds.
constexpr std::int64_t kTen = (20000LL * 86400 + 10 * 3600) * 1000;

TEST(WallClockTimer, EverySecondIsReadOnceLockedToTheWholeSecond) {
  const Story stories[] = {
      {"set early in a second", kTen - 9'900, {}},
      {"set near the end of a second", kTen - 9'001, {}},
      {"set 1 ms before a whole second", kTen - 8'001, {}},
      {"forward by 0.6 s just before 10:00", kTen - 9'950, {{kTen - 400, 600}}},
      {"forward across 10:00 by 2.5 s", kTen - 9'950, {{kTen - 1'500, 2'500}}, false},
      {"back by 0.5 s just after 10:00", kTen - 9'950, {{kTen + 200, -500}}},
      {"back by 1.8 s just after 10:00", kTen - 9'950, {{kTen + 300, -1'800}}},
      {"back and forth around 10:00", kTen - 9'950, {{kTen + 40, -300}, {kTen - 100, 150}}},
  };
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    auto owned = std::make_unique<WallClockDesktop>();
    WallClockDesktop* desktop = owned.get();
    platform::installBackend(std::move(owned));
    WNDCLASS wc{};
    wc.lpfnWndProc = recordTicks;
    wc.lpszClassName = "Ticks";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindow("Ticks", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1, nullptr);
    desktop->setClockMs(story.setAtMs);
    desktop->steps = story.steps;
    desktop->endMs = kTen + 5'000;
    gTicks.clear();
    ASSERT_EQ(SetTimer(window, 1, 1000, nullptr), 1u);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);

    // Right after the clock is set the tick comes at once; from the next one on the
    // grid is locked again.
    std::set<std::int64_t> seconds;
    for (const Tick& tick : gTicks) {
      if (!tick.firstAfterStep) {
        EXPECT_LT(tick.ms % 1000, 100) << "a tick at " << tick.ms - kTen << " ms from 10:00";
      }
      EXPECT_TRUE(seconds.insert(tick.ms / 1000).second)
          << "second " << tick.ms / 1000 - kTen / 1000 << " read twice";
    }
    EXPECT_EQ(seconds.count(kTen / 1000), story.readsTen ? 1u : 0u) << "10:00:00";
    // No second goes unread but those the clock jumped over.
    for (std::size_t i = 1; i < gTicks.size(); ++i) {
      std::int64_t gap = gTicks[i].ms / 1000 - gTicks[i - 1].ms / 1000;
      if (gTicks[i].firstAfterStep) {
        EXPECT_GE(gap, 1);
      } else {
        EXPECT_EQ(gap, 1) << "after second " << gTicks[i - 1].ms / 1000 - kTen / 1000;
      }
    }
    EXPECT_GE(gTicks.size(), 10u);
  }
}

}  // namespace
