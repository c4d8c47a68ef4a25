// DialogBox: the modal loop keeps every window's messages going (timers of the main
// window, a message box on top), disables the owner while it runs, hands the activation
// back, routes a close request through IDCANCEL, and follows the focus rule of
// WM_INITDIALOG.
#include <gtest/gtest.h>

#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/dialog/message_boxes.h"
#include "platform/gdi/icon_drawing.h"

namespace {

using namespace testing_support;

TEST_F(DialogTest, TimerTicksAndABoxOpensOverTheDialog) {
  HWND main = makeWindow();
  SetTimer(main, 1, 1000, nullptr);
  int ticks = 0;
  bool boxOverDialog = false;
  handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_TIMER && ++ticks == 2) MessageBox(hwnd, "tick", "Box", MB_OK);
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  auto tick = [&](HWND) {
    desktop->advanceClockMs(1000);
    desktop->releaseTimer();
  };
  bool ownerDisabled = false;
  int result = runDialog("FORM", {[&](HWND d) {
                                    ownerDisabled = !IsWindowEnabled(main);
                                    tick(d);
                                  },
                                  tick,  // the second tick opens the box; its loop runs the next steps
                                  [&](HWND) {
                                    boxOverDialog = platform::openMessageBoxes().size() == 1;
                                    PostMessage(platform::openMessageBoxes().back().window, WM_COMMAND, IDOK, 0);
                                  },
                                  tick,
                                  [&](HWND d) { EndDialog(d, 7); }},
                         main);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(boxOverDialog);
  EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(DialogTest, ActivationGoesBackToTheWindowActiveBefore) {
  platform::NativeWindow editor = desktop->addForeignWindow("notes.txt");
  desktop->activate(editor);
  bool dialogActive = false;
  runDialog("FORM", {[&](HWND d) { dialogActive = GetActiveWindow() == d; }});
  EXPECT_TRUE(dialogActive);
  EXPECT_EQ(desktop->activeWindow(), editor);
  EXPECT_TRUE(platform::openDialogWindows().empty());
}

TEST_F(DialogTest, CloseRequestLeftToTheManagerSendsCancel) {
  runDialog("FORM", {[&](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }});
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].id, IDCANCEL);
  EXPECT_EQ(commands[0].code, static_cast<int>(BN_CLICKED));
}

TEST_F(DialogTest, FocusRuleOfInitDialog) {
  int focusWhenOne = 0, selection = 0, focusWhenZero = -1;
  runDialog("FORM", {[&](HWND d) {
    focusWhenOne = focusedId(d);
    selection = SendDlgItemMessage(d, kEditHello, EM_GETSEL, 0, 0);
  }});
  initResult = FALSE;
  runDialog("FORM", {[&](HWND d) { focusWhenZero = focusedId(d); }});
  EXPECT_EQ(focusWhenOne, kEditHello);
  EXPECT_EQ(selection, MAKELONG(0, 5));  // the first tab stop gets its text selected
  EXPECT_EQ(focusWhenZero, 0);          // the procedure chose no focus: none is set
}

TEST_F(DialogTest, MissingTemplateAndStrings) {
  EXPECT_EQ(DialogBox(1, "NO SUCH", 0, procedure), -1);
  char buffer[256];
  EXPECT_EQ(LoadString(1, 1, buffer, sizeof buffer), 25);
  EXPECT_STREQ(buffer, "Sound Files(*.WAV)|*.wav|");
  EXPECT_EQ(LoadString(1, 1, buffer, 6), 5);
  EXPECT_STREQ(buffer, "Sound");
  EXPECT_EQ(LoadString(1, 2, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(DialogTest, DialogUnitsFollowTheSystemFont) {
  const platform::DialogFontMetrics& m = platform::dialogFontMetrics();
  EXPECT_EQ(m.lineHeight, 16);
  EXPECT_GE(m.averageWidth, 6);
  EXPECT_LE(m.averageWidth, 8);
  EXPECT_EQ(m.baseWidth, 8);  // the classic 2 pixels per unit across
  RECT client{}, window{};
  runDialog("FORM", {[&](HWND d) {
    GetClientRect(d, &client);
    GetWindowRect(d, &window);
  }});
  EXPECT_EQ(client.right, 140 * 2);
  EXPECT_EQ(client.bottom, 110 * 2);
  EXPECT_GT(window.right - window.left, client.right);  // the frame lies around the client area
}

// A sizing frame shows where its corner handles end, across the band of the frame; a
// modal frame has no such marks. Both are 4 pixels wide.
TEST_F(DialogTest, SizingFrameIsMarkedAtItsCorners) {
  for (const char* name : {"PLAIN", "SIZING"}) {
    SCOPED_TRACE(name);
    platform::Surface picture;
    runDialog(name, {[&](HWND d) { picture = platform::framedWindowPicture(d); }});
    ASSERT_EQ(picture.width, 100 * 2 + 8);
    const int corner = platform::kDialogFrameWidth + platform::kDialogCaptionHeight;
    const bool sizing = std::string(name) == "SIZING";
    for (int band = 1; band < 3; ++band) {
      EXPECT_EQ(picture.pixel(corner, band) == platform::kBlackPixel, sizing);               // top
      EXPECT_EQ(picture.pixel(band, corner) == platform::kBlackPixel, sizing);               // left
      EXPECT_EQ(picture.pixel(picture.width - 1 - band, picture.height - 1 - corner) ==
                    platform::kBlackPixel, sizing);                                          // right
    }
  }
}

// A control has a client area of its size, and a DC that draws into its dialog's surface
// from the control's corner, clipped to the control, in the font the control is drawn in.
TEST_F(DialogTest, ControlsHaveTheirOwnClientAreaAndDeviceContext) {
  RECT client{};
  int extent = 0;
  std::uint32_t corner = 0, outside = 0, inside = 0;
  runDialog("FORM", {[&](HWND d) {
    HWND button = GetDlgItem(d, IDCANCEL);  // 40 x 14 units at (48, 90)
    GetClientRect(button, &client);
    HDC dc = GetDC(button);
    ASSERT_NE(dc, 0u);
    extent = static_cast<int>(GetTextExtent(dc, "Cancel", 6) & 0xFFFF);
    SetBkColor(dc, RGB(255, 0, 0));
    RECT all{-1000, -1000, 1000, 1000};
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    EXPECT_EQ(ReleaseDC(button, dc), 1);
    const platform::Surface& s = *platform::windowSurface(d);
    corner = s.pixel(96, 180);
    inside = s.pixel(96 + 79, 180 + 27);
    outside = s.pixel(95, 180);
  }});
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 80);
  EXPECT_EQ(client.bottom, 28);
  EXPECT_EQ(extent, platform::textWidth("Cancel"));
  EXPECT_EQ(corner, 0xFF0000u);
  EXPECT_EQ(inside, 0xFF0000u);
  EXPECT_NE(outside, 0xFF0000u);
}

// An icon control takes its icon's size, whatever its template says; a SS_NOPREFIX text
// shows its "&" and gives no mnemonic.
TEST_F(DialogTest, StaticIconAndTextWithoutPrefix) {
  RECT iconClient{};
  bool iconWhole = true;
  int labelInkRight = 0;
  int focusAfterKey = 0;
  runDialog("STATICS", {[&](HWND d) {
                          GetClientRect(GetDlgItem(d, kIcon), &iconClient);
                          const std::uint32_t* pixels = nullptr;
                          int w = 0, h = 0;
                          ASSERT_TRUE(platform::iconPixels(LoadIcon(1, "HORLOG"), &pixels, &w, &h));
                          const platform::Surface& s = *platform::windowSurface(d);
                          for (int y = 0; y < h; ++y) {
                            for (int x = 0; x < w; ++x) {
                              iconWhole = iconWhole && s.pixel(8 + x, 8 + y) == pixels[y * w + x];
                            }
                          }
                          for (int y = 60; y < 76; ++y) {
                            for (int x = 8; x < 128; ++x) {
                              if (s.pixel(x, y) != platform::kFacePixel) labelInkRight = std::max(labelInkRight, x);
                            }
                          }
                          PostMessage(d, WM_SYSCHAR, 'b', 0);
                        },
                        [&](HWND d) { focusAfterKey = focusedId(d); }});
  EXPECT_EQ(iconClient.right, 32);
  EXPECT_EQ(iconClient.bottom, 32);
  EXPECT_TRUE(iconWhole);
  // "R&B" drawn whole reaches past where "RB" would end.
  EXPECT_GT(labelInkRight, 8 + platform::textWidth("RB"));
  EXPECT_EQ(focusAfterKey, IDOK);
}

}  // namespace
