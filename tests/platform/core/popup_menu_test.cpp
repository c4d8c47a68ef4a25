// The system menu's popup on the simulated desktop: a right click on the icon opens it,
// a click on an enabled item posts the item's command once the popup is gone, clicks on
// what cannot be chosen keep it open, and every way of dismissing it chooses nothing and
// gives the activation back.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "platform/core/desktop_fixture.h"
#include "platform/core/popup_menu.h"
#include "platform/core/window_access.h"

namespace {

using testing_support::DesktopTest;

constexpr UINT kSettings = 0x100;
constexpr UINT kOnTop = 0x110;
constexpr UINT kGrayed = 0x120;
// Rows of the menu built below: the three items, then the desktop's standard ones.
constexpr int kSettingsRow = 0;
constexpr int kOnTopRow = 1;
constexpr int kGrayedRow = 2;
constexpr int kRestoreRow = 3;
constexpr int kSeparatorRow = 8;

LPARAM pack(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | static_cast<DWORD>(x & 0xFFFF));
}

LPARAM rowCentre(int row) {
  RECT r{};
  EXPECT_TRUE(platform::popupMenuItemRect(row, &r)) << row;
  return pack((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class PopupMenuTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    icon = makeWindow("clock");
    ShowWindow(icon, SW_SHOWMINNOACTIVE);
    HMENU menu = GetSystemMenu(icon, FALSE);
    InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND | MF_STRING, kSettings, "&Settings...");
    InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND | MF_CHECKED, kOnTop, "Always on &Top");
    InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND | MF_GRAYED, kGrayed, "&Grayed");
    editor = desktop->addForeignWindow("notes.txt");
    desktop->activate(editor);
    desktop->setInputHook([this] {
      if (steps.empty()) {
        ADD_FAILURE() << "the popup is still open after the last step";
        PostMessage(platform::openPopupMenu(), WM_CLOSE, 0, 0);
        return;
      }
      auto step = steps.front();
      steps.pop_front();
      step();
    });
  }

  // Right-clicks the icon at a screen point; the steps run while the popup is open.
  void rightClick(int x, int y) { SendMessage(icon, WM_NCRBUTTONUP, HTCAPTION, pack(x, y)); }

  void postToPopup(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_NE(platform::openPopupMenu(), 0u);
    PostMessage(platform::openPopupMenu(), message, wParam, lParam);
  }

  // The system commands waiting in the queue, taken out of it.
  std::vector<WPARAM> postedCommands() {
    std::vector<WPARAM> commands;
    PostMessage(0, WM_USER, 0, 0);  // an end marker, so that GetMessage never waits
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) && msg.message != WM_USER) {
      if (msg.message == WM_SYSCOMMAND && msg.hwnd == icon) commands.push_back(msg.wParam);
    }
    return commands;
  }

  HWND icon = 0;
  platform::NativeWindow editor = 0;
  std::deque<std::function<void()>> steps;
};

// The darkest channel value of a region of a surface: 0 where black was drawn.
int darkest(const platform::Surface& s, RECT r) {
  int result = 255;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      std::uint32_t p = s.pixel(x, y);
      result = std::min({result, static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                         static_cast<int>(p & 0xFF)});
    }
  }
  return result;
}

TEST_F(PopupMenuTest, AClickOnAnEnabledItemPostsItsCommandAfterThePopupIsGone) {
  HWND popup = 0;
  platform::NativeWindow popupNative = 0;
  steps.push_back([&] {
    popup = platform::openPopupMenu();
    ASSERT_NE(popup, 0u);
    popupNative = platform::nativeForHandle(popup);
    const auto* state = desktop->state(popupNative);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->kind, platform::WindowKind::Popup);
    EXPECT_TRUE(state->shown);
    EXPECT_EQ(state->x, 300);
    EXPECT_EQ(state->y, 200);
    EXPECT_EQ(desktop->activeWindow(), popupNative);

    // What it shows: a check mark left of the checked item only, black text on the
    // enabled items, grey text on the grayed one, and a dark line for the separator.
    const platform::Surface* shown = desktop->lastPresented(popupNative);
    ASSERT_NE(shown, nullptr);
    RECT rows[10];
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(platform::popupMenuItemRect(i, &rows[i]));
    auto checkArea = [&](int row) { return RECT{rows[row].left, rows[row].top, rows[row].left + 16, rows[row].bottom}; };
    auto textArea = [&](int row) { return RECT{rows[row].left + 16, rows[row].top, rows[row].right, rows[row].bottom}; };
    EXPECT_EQ(darkest(*shown, checkArea(kOnTopRow)), 0);
    EXPECT_EQ(darkest(*shown, checkArea(kSettingsRow)), 192);
    EXPECT_LT(darkest(*shown, textArea(kSettingsRow)), 64);
    EXPECT_GE(darkest(*shown, textArea(kGrayedRow)), 100);
    EXPECT_LT(darkest(*shown, textArea(kGrayedRow)), 192);
    EXPECT_EQ(darkest(*shown, rows[kSeparatorRow]), 128);
    EXPECT_EQ(shown->width, rows[0].right + rows[0].left);
    EXPECT_GE(shown->height, 9 * 20 + 8);

    postToPopup(WM_LBUTTONUP, 0, rowCentre(kOnTopRow));
  });
  rightClick(300, 200);

  EXPECT_EQ(platform::openPopupMenu(), 0u);
  EXPECT_EQ(desktop->state(popupNative), nullptr) << "the popup window is destroyed";
  EXPECT_EQ(desktop->activeWindow(), editor);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(postedCommands(), (std::vector<WPARAM>{kOnTop}));
  // The menu is as it was: choosing leaves the checking to the program.
  HMENU menu = GetSystemMenu(icon, FALSE);
  EXPECT_EQ(GetMenuState(menu, kOnTop, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuItemCount(menu), 10);
}

TEST_F(PopupMenuTest, WhatCannotBeChosenKeepsItOpenAndEveryDismissalChoosesNothing) {
  struct Case {
    const char* name;
    std::function<void()> dismiss;
    bool activationBack;
  };
  platform::NativeWindow other = desktop->addForeignWindow("other");
  const Case cases[] = {
      {"Escape", [this] { postToPopup(WM_KEYDOWN, 0x1B, 0); }, true},
      {"click outside", [this] { postToPopup(platform::kPopupDismissMessage, 0, 0); }, true},
      {"close", [this] { postToPopup(WM_CLOSE, 0, 0); }, true},
      {"another window activated",
       [this, other] {
         desktop->activate(other);
         PostMessage(icon, WM_USER + 1, 0, 0);  // any input wakes the loop
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop->activate(editor);
    HWND popup = 0;
    auto stillOpen = [&] { EXPECT_EQ(platform::openPopupMenu(), popup); };
    steps.push_back([&] {
      popup = platform::openPopupMenu();
      // Opened near the screen's corner, it lies left of and above the point.
      const auto* state = desktop->state(platform::nativeForHandle(popup));
      const platform::Surface* shown = desktop->lastPresented(platform::nativeForHandle(popup));
      ASSERT_TRUE(state != nullptr && shown != nullptr);
      EXPECT_EQ(state->x + shown->width, 1000);
      EXPECT_EQ(state->y + shown->height, 760);
      postToPopup(WM_LBUTTONUP, 0, rowCentre(kGrayedRow));
    });
    steps.push_back([&] { stillOpen(); postToPopup(WM_LBUTTONUP, 0, rowCentre(kSeparatorRow)); });
    steps.push_back([&] { stillOpen(); postToPopup(WM_LBUTTONUP, 0, pack(1, 1)); });   // the frame
    steps.push_back([&] { stillOpen(); postToPopup(WM_LBUTTONUP, 0, pack(-5, 40)); });  // outside
    steps.push_back([&] {
      stillOpen();
      // Another right click meanwhile opens no second popup.
      rightClick(10, 10);
      stillOpen();
      c.dismiss();
    });
    rightClick(1000, 760);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(platform::openPopupMenu(), 0u);
    EXPECT_TRUE(postedCommands().empty());
    EXPECT_EQ(desktop->activeWindow(), c.activationBack ? editor : other);
  }
}

TEST_F(PopupMenuTest, KeysMoveTheHighlightAndChoose) {
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, WPARAM>> keys;
    UINT expected;
  };
  constexpr UINT kDown = 0x28;
  constexpr UINT kUp = 0x26;
  constexpr UINT kEnter = 0x0D;
  const Case cases[] = {
      {"down past the grayed item", {{WM_KEYDOWN, kDown}, {WM_KEYDOWN, kDown}, {WM_KEYDOWN, kDown}, {WM_KEYDOWN, kEnter}}, SC_RESTORE},
      {"up wraps to the last", {{WM_KEYDOWN, kUp}, {WM_KEYDOWN, kEnter}}, SC_CLOSE},
      {"down wraps to the first", {{WM_KEYDOWN, kUp}, {WM_KEYDOWN, kDown}, {WM_KEYDOWN, kEnter}}, kSettings},
      {"underlined letter", {{WM_CHAR, 't'}}, kOnTop},
      {"letter of a grayed item, then Escape", {{WM_CHAR, 'G'}, {WM_KEYDOWN, 0x1B}}, 0},
      {"enter with nothing highlighted, then Escape", {{WM_KEYDOWN, kEnter}, {WM_KEYDOWN, 0x1B}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [message, key] : c.keys) {
      steps.push_back([this, message, key] { postToPopup(message, key, 0); });
    }
    rightClick(100, 100);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(postedCommands(), c.expected ? std::vector<WPARAM>{c.expected} : std::vector<WPARAM>{});
  }
}

TEST_F(PopupMenuTest, OpensOnlyForAnEnabledIconWithItemsAndSurvivesItsOwnerVanishing) {
  // No steps: a popup that opened would fail the hook.
  HWND normal = makeWindow("normal");
  ShowWindow(normal, SW_SHOWNORMAL);
  SendMessage(normal, WM_NCRBUTTONUP, HTCAPTION, pack(10, 10));

  EnableWindow(icon, FALSE);
  rightClick(10, 10);
  EnableWindow(icon, TRUE);

  HWND empty = makeWindow("empty");
  ShowWindow(empty, SW_SHOWMINNOACTIVE);
  HMENU menu = GetSystemMenu(empty, FALSE);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  SendMessage(empty, WM_NCRBUTTONUP, HTCAPTION, pack(10, 10));
  EXPECT_EQ(platform::openPopupMenu(), 0u);

  // The icon destroyed while its menu is open: the popup closes, nothing is posted.
  HWND popup = 0;
  steps.push_back([&] {
    popup = platform::openPopupMenu();
    DestroyWindow(icon);
    PostMessage(popup, WM_USER + 1, 0, 0);
  });
  rightClick(10, 10);
  EXPECT_NE(popup, 0u);
  EXPECT_EQ(platform::openPopupMenu(), 0u);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_TRUE(postedCommands().empty());
}

}  // namespace
