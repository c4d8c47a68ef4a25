// CenterDialog on plain popup windows (their client area is the whole window), so the
// expected places follow from the owner's rectangle alone: halving truncates toward
// zero, sums wrap as signed 16-bit numbers, the size is kept, nothing keeps the dialog
// on the screen.
#include <gtest/gtest.h>

#include <cstdint>

#include "dialogs/center_dialog.h"
#include "platform/core/desktop_fixture.h"

namespace {

using testing_support::DesktopTest;

struct Case {
  const char* what;
  RECT owner;
  int width, height;
  std::int16_t offsetY;
  int left, top;
};

TEST_F(DesktopTest, CenterDialogPlacesOverTheOwnersClientArea) {
  const Case cases[] = {
      {"even sizes", {100, 50, 300, 150}, 60, 40, 0, 170, 80},
      {"odd sizes leave the extra pixel right and below", {0, 0, 201, 101}, 61, 41, 0, 70, 30},
      {"offset down", {100, 50, 300, 150}, 60, 40, 7, 170, 87},
      {"offset up", {100, 50, 300, 150}, 60, 40, -5, 170, 75},
      {"larger than the owner goes off the screen", {0, 0, 20, 20}, 100, 60, 0, -40, -20},
      {"an owner off the left edge", {-300, -100, -100, 0}, 50, 30, 0, -225, -65},
      {"past 32767 the centre wraps", {32700, 0, 32900, 10}, 100, 10, 0, 32750, 0},
      {"the offset wraps too", {0, 32700, 10, 32760}, 10, 10, 100, 0, -32711},
  };
  for (const Case& c : cases) {
    HWND owner = CreateWindow("Test Class", "owner", WS_POPUP, c.owner.left, c.owner.top,
                              c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, 0, 0,
                              1, nullptr);
    HWND dialog = CreateWindow("Test Class", "dialog", WS_POPUP, 5, 5, c.width, c.height, owner,
                               0, 1, nullptr);
    ASSERT_NE(dialog, 0) << c.what;
    CenterDialog(dialog, c.offsetY);
    RECT placed;
    GetWindowRect(dialog, &placed);
    EXPECT_EQ(placed.left, c.left) << c.what;
    EXPECT_EQ(placed.top, c.top) << c.what;
    EXPECT_EQ(placed.right - placed.left, c.width) << c.what;
    EXPECT_EQ(placed.bottom - placed.top, c.height) << c.what;
    DestroyWindow(dialog);
    DestroyWindow(owner);
  }
}

}  // namespace
