// A message box runs a modal loop that keeps dispatching every window's messages (timer
// messages of the main window included), nests, keeps its own copy of its text, disables
// its owner and gives the activation back when it closes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/desktop_fixture.h"
#include "platform/core/window_access.h"
#include "platform/dialog/message_boxes.h"

namespace {

using testing_support::DesktopTest;

TEST_F(DesktopTest, TimerMessagesKeepComingUnderNestedBoxes) {
  HWND main = makeWindow();
  SetTimer(main, 1, 1000, nullptr);
  int ticks = 0;
  int outerResult = 0;
  char text[32] = "first box";
  handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_TIMER) {
      // The third tick arrives while the handler for the second is still inside the inner box, so
      // this handler is re-entered.
      ++ticks;
      if (ticks == 2) {
        // The second tick opens a box over the first one.
        MessageBox(hwnd, "second box", "Inner", MB_OK);
      }
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  std::vector<std::string> seen;
  int idle = 0;
  // Calls 1 to 3 each advance the clock by a second and release the timer; later calls close the
  // topmost box. Tick 2 opens the inner box, so the calls see first, first, second, second, first:
  // call 4 closes the inner box and call 5 the outer one.
  desktop->setInputHook([&] {
    ++idle;
    auto boxes = platform::openMessageBoxes();
    std::string top = boxes.empty() ? "none" : boxes.back().text;
    seen.push_back(top);
    if (idle == 1) std::strcpy(text, "overwritten");  // the box holds its own copy
    if (idle <= 3) {
      desktop->advanceClockMs(1000);
      desktop->releaseTimer();
    } else if (!boxes.empty()) {
      // Posted, not sent, so the modal loop dispatches it after the hook has returned.
      PostMessage(boxes.back().window, WM_COMMAND, IDOK, 0);
    }
  });
  outerResult = MessageBox(main, text, nullptr, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(outerResult, IDOK);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"first box", "first box", "second box",
                                            "second box", "first box"}));
  EXPECT_TRUE(platform::openMessageBoxes().empty());
}

TEST_F(DesktopTest, ABoxIsCaptionedErrorByDefaultAndDisablesItsOwner) {
  HWND owner = makeWindow();
  // Starts as the opposite of what is expected, so the test fails if the hook never gets to look.
  bool ownerEnabledInside = true;
  std::string caption;
  desktop->setInputHook([&] {
    auto boxes = platform::openMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    caption = platform::windowTitle(boxes[0].window);
    ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
    PostMessage(boxes[0].window, WM_COMMAND, IDOK, 0);
  });
  MessageBox(owner, "Too many clocks and timers.", nullptr, MB_OK | MB_ICONEXCLAMATION);
  // The null caption passed above is what turns into "Error".
  EXPECT_EQ(caption, "Error");
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DesktopTest, TheActivationReturnsToWhatWasActiveIfItIsStillThere) {
  struct Case {
    const char* name;
    bool destroyMeanwhile;
  };
  for (Case c : {Case{"kept", false}, Case{"destroyed", true}}) {
    platform::NativeWindow editor = desktop->addForeignWindow("notes.txt");
    desktop->activate(editor);
    platform::NativeWindow activeInside = 0;
    desktop->setInputHook([&] {
      // Read before the editor may be destroyed, so it shows that the box itself took the
      // activation away.
      activeInside = desktop->activeWindow();
      if (c.destroyMeanwhile) desktop->destroyForeign(editor);
      PostMessage(platform::openMessageBoxes().back().window, WM_COMMAND, IDOK, 0);
    });
    MessageBox(0, "text", "Caption", MB_OK);
    EXPECT_NE(activeInside, editor) << c.name;
    // If the editor is gone, no window is active afterwards; the activation is not handed to
    // another one.
    EXPECT_EQ(desktop->activeWindow(), c.destroyMeanwhile ? 0 : editor) << c.name;
  }
}

TEST_F(DesktopTest, AQuitUnderABoxEndsItAndReachesTheOuterLoop) {
  HWND w = makeWindow();
  // Nothing presses OK here: the quit alone must end the box.
  desktop->setInputHook([&] { PostQuitMessage(3); });
  MessageBox(w, "text", "Caption", MB_OK);
  // With the hook gone nothing posts another quit, so the 3 below can only be the one that ended
  // the box, passed on to the outer loop.
  desktop->setInputHook(nullptr);
  EXPECT_EQ(runLoop(), 3);
}

}  // namespace
