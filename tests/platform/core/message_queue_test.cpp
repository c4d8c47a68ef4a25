// Sent messages run at once and re-entrantly; posted ones wait in order; WM_QUIT comes
// only when the queue is empty; DefWindowProc turns Close into WM_CLOSE into destruction.
#include <gtest/gtest.h>

#include "platform/core/desktop_fixture.h"
#include "platform/core/system_menu.h"

namespace {

using testing_support::DesktopTest;

constexpr UINT kA = WM_USER + 1;
constexpr UINT kB = WM_USER + 2;
constexpr UINT kC = WM_USER + 3;

// Keeps only messages from WM_USER up, so whatever system messages creation or destruction put in
// the log cannot disturb a comparison.
std::vector<UINT> userMessages(const std::vector<testing_support::Received>& all) {
  std::vector<UINT> out;
  for (const auto& r : all) {
    if (r.message >= WM_USER) out.push_back(r.message);
  }
  return out;
}

TEST_F(DesktopTest, SendMessageRunsAtOnceAndNests) {
  HWND w = makeWindow();
  std::vector<std::string> trace;
  handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == kA) {
      trace.push_back("A begins");
      // The kB branch doubles 7 to 14 before this call returns, which is why "B" falls between the
      // two lines of A in the trace.
      EXPECT_EQ(SendMessage(hwnd, kB, 7, 0), 14);
      trace.push_back("A ends");
      return 1;
    }
    if (message == kB) {
      trace.push_back("B");
      return wParam * 2;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  EXPECT_EQ(SendMessage(w, kA, 0, 0), 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"A begins", "B", "A ends"}));
}

TEST_F(DesktopTest, PostedMessagesKeepOrderAndQuitComesLast) {
  HWND w = makeWindow();
  handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == kA) {
      // Posted from inside a handler: after everything already queued.
      PostMessage(hwnd, kC, 0, 0);
      PostQuitMessage(5);
      PostMessage(hwnd, kB, 0, 0);  // still delivered: the quit waits for an empty queue
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  PostMessage(w, kA, 0, 0);
  PostMessage(w, kB, 0, 0);
  // B is still queued when A runs and appends C and a second B, giving A, B, C, B. Only then does
  // the quit end the loop, with its 5 as the result.
  EXPECT_EQ(runLoop(), 5);
  EXPECT_EQ(userMessages(received), (std::vector<UINT>{kA, kB, kC, kB}));
}

TEST_F(DesktopTest, PostingToAWindowThatIsNotOursFails) {
  EXPECT_FALSE(PostMessage(0x1234, kA, 0, 0));
  HWND w = makeWindow();
  DestroyWindow(w);
  // The handle was valid until DestroyWindow; from then on a post is refused and a send returns 0.
  EXPECT_FALSE(PostMessage(w, kA, 0, 0));
  EXPECT_EQ(SendMessage(w, kA, 0, 0), 0);
}

TEST_F(DesktopTest, MessagesQueuedForADestroyedWindowAreDropped) {
  HWND a = makeWindow();
  HWND b = makeWindow();
  PostMessage(a, kA, 0, 0);
  PostMessage(b, kB, 0, 0);
  // The message for a is already waiting when its window goes, so this covers dropping queued
  // messages, not just refusing new posts. The one for b must survive.
  DestroyWindow(a);
  PostQuitMessage(0);
  received.clear();
  runLoop();
  EXPECT_EQ(userMessages(received), (std::vector<UINT>{kB}));
}

TEST_F(DesktopTest, CloseCommandBecomesWmCloseAndDestroysTheWindow) {
  HWND w = makeWindow();
  ASSERT_TRUE(IsWindow(w));
  received.clear();
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  // Index 0 is WM_SYSCOMMAND itself. The default procedure carries the rest through within this
  // one SendMessage, so no message loop is needed.
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received[1].message, WM_CLOSE);
  EXPECT_EQ(received[2].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(DesktopTest, AnIconOpensOnlyWhenItsProcedureAgrees) {
  struct Case {
    LRESULT queryOpen;
    bool staysIconic;
  };
  for (Case c : {Case{0, true}, Case{1, false}}) {
    HWND w = makeWindow();
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == WM_QUERYOPEN) return c.queryOpen;
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    SendMessage(w, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(IsIconic(w) != FALSE, c.staysIconic) << "WM_QUERYOPEN returning " << c.queryOpen;
    // The handler refers to c, which ends with this iteration, and the next makeWindow would
    // already call it.
    handler = nullptr;
  }
}

TEST_F(DesktopTest, UnknownMessagesAreHarmlessForTheDefaultProcedure) {
  HWND w = makeWindow();
  for (UINT message : {WM_USER, static_cast<UINT>(WM_SYSCOMMAND), WM_PAINT, WM_NULL}) {
    EXPECT_EQ(DefWindowProc(w, message, 8005, 0), 0);
  }
  // The default answer is to agree, so a procedure that ignores WM_QUERYOPEN lets its icon open.
  EXPECT_EQ(DefWindowProc(w, WM_QUERYOPEN, 0, 0), 1);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(DesktopTest, ADisabledWindowGetsNoInputButStillGetsOtherMessages) {
  HWND w = makeWindow();
  EnableWindow(w, FALSE);
  PostMessage(w, WM_NCLBUTTONUP, HTCAPTION, 0);
  PostMessage(w, kA, 0, 0);
  // The quit waits for an empty queue, so both messages above have been dealt with when the loop
  // ends; only the click is withheld.
  PostQuitMessage(0);
  received.clear();
  runLoop();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, kA);
}

TEST_F(DesktopTest, ChoosingASystemMenuItemPostsItsCommand) {
  HWND w = makeWindow();
  HMENU menu = GetSystemMenu(w, FALSE);
  InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND | MF_STRING, 8003, "&Settings...");
  EXPECT_EQ(platform::systemMenuItemByText(w, "&Settings..."), 8003);
  // The log is cleared after the choice, so the command seen below must have come through the
  // queue and not by a direct call. The unknown 8999 is refused and adds nothing, hence exactly
  // one message.
  EXPECT_TRUE(platform::chooseSystemMenuItem(w, 8003));
  EXPECT_FALSE(platform::chooseSystemMenuItem(w, 8999));
  PostQuitMessage(0);
  received.clear();
  runLoop();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(received[0].wParam, 8003);
}

}  // namespace
