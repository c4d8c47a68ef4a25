// Class extra words are shared by every window of the class; classes cannot go while
// their windows live.
#include <gtest/gtest.h>

#include "platform/core/desktop_fixture.h"

namespace {

using testing_support::DesktopTest;

TEST_F(DesktopTest, ClassWordsAreSharedByAllWindowsOfTheClass) {
  HWND a = makeWindow();
  HWND b = makeWindow();
  EXPECT_EQ(GetClassWord(a, 0), 0);
  EXPECT_EQ(SetClassWord(a, 0, a), 0);
  EXPECT_EQ(SetClassWord(b, 2, 1), 0);
  EXPECT_EQ(GetClassWord(b, 0), a);
  EXPECT_EQ(GetClassWord(a, 2), 1);
  EXPECT_EQ(SetClassWord(b, 2, 0xBEEF), 1);
  EXPECT_EQ(GetClassWord(a, 2), 0xBEEF);
  // Outside the four extra bytes, and on a window that is not ours.
  EXPECT_EQ(GetClassWord(a, 3), 0);
  EXPECT_EQ(SetClassWord(a, 4, 9), 0);
  EXPECT_EQ(GetClassWord(a, -1), 0);
  EXPECT_EQ(GetClassWord(0x4321, 0), 0);
}

TEST_F(DesktopTest, RegisteringAndUnregisteringClasses) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "test class";  // names match regardless of letter case
  EXPECT_EQ(RegisterClass(&wc), 0);
  WNDCLASS info;
  ASSERT_TRUE(GetClassInfo(1, "TEST CLASS", &info));
  EXPECT_STREQ(info.lpszClassName, "Test Class");
  EXPECT_EQ(info.cbClsExtra, 4);
  HWND w = makeWindow();
  EXPECT_FALSE(UnregisterClass("Test Class", 1));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("Test Class", 1));
  EXPECT_FALSE(GetClassInfo(1, "Test Class", &info));
  EXPECT_EQ(makeWindow(), 0);
}

TEST_F(DesktopTest, AFailingCreationHandlerGivesNoWindow) {
  handler = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return message == WM_CREATE ? -1 : DefWindowProc(hwnd, message, wParam, lParam);
  };
  EXPECT_EQ(makeWindow(), 0);
}

}  // namespace
