// Editing the system menu by command and by position, and its check marks.
#include <gtest/gtest.h>

#include "platform/core/desktop_fixture.h"

namespace {

using testing_support::DesktopTest;

// Reads the menu back by position, with "-" for a separator, so a test can compare labels and
// order in one go.
std::vector<std::string> items(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) {
      out.push_back("-");
      continue;
    }
    char text[64];
    GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
    out.push_back(text);
  }
  return out;
}

TEST_F(DesktopTest, TheStandardSystemMenu) {
  HMENU menu = GetSystemMenu(makeWindow(), FALSE);
  EXPECT_EQ(items(menu), (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize",
                                                   "Ma&ximize", "-", "&Close"}));
}

TEST_F(DesktopTest, InsertBeforeACommandThenDeleteByCommand) {
  HWND w = makeWindow();
  HMENU menu = GetSystemMenu(w, FALSE);
  const std::pair<UINT, const char*> added[] = {{8003, "&Settings..."},
                                                {8004, "&Record Icon Position"},
                                                {8002, "Always on &Top"}};
  // Each insert lands directly before Restore and so after the previous one: the items keep the
  // order of the array, all above Restore.
  for (auto [id, text] : added) EXPECT_TRUE(InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND, id, text));
  for (UINT id : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    EXPECT_TRUE(DeleteMenu(menu, id, MF_BYCOMMAND));
  }
  // Restore has just been deleted, so neither call finds its command; both fail, and "gone" does
  // not appear in the list below.
  EXPECT_FALSE(DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND));
  EXPECT_FALSE(InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND, 8000, "gone"));
  EXPECT_EQ(items(menu), (std::vector<std::string>{"&Settings...", "&Record Icon Position",
                                                   "Always on &Top", "&Move", "-", "&Close"}));
  // Without a reset the same handle comes back, still naming the edited menu.
  EXPECT_EQ(GetSystemMenu(w, FALSE), menu);
  // Position 1 is the second place, so the separator goes between Settings and Record Icon
  // Position.
  EXPECT_TRUE(InsertMenu(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenu(menu, MF_STRING, 9000, "Last"));
  EXPECT_EQ(items(menu).at(1), "-");
  EXPECT_EQ(items(menu).back(), "Last");
  // TRUE restores the standard items and returns 0 instead of a handle; the old handle still works
  // and shows Restore first again.
  EXPECT_EQ(GetSystemMenu(w, TRUE), 0);
  EXPECT_EQ(items(menu).front(), "&Restore");
}

TEST_F(DesktopTest, CheckMarksReturnThePreviousState) {
  HMENU menu = GetSystemMenu(makeWindow(), FALSE);
  InsertMenu(menu, SC_RESTORE, MF_BYCOMMAND, 8002, "Always on &Top");
  // The result is the state before the call: unchecked the first time, checked the second time
  // although nothing changes then.
  EXPECT_EQ(CheckMenuItem(menu, 8002, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 8002, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 8002, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 8002, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, 8002, MF_BYCOMMAND) & MF_CHECKED);
  // A missing item or menu gives -1, which cannot be mistaken for MF_UNCHECKED, which is 0.
  EXPECT_EQ(CheckMenuItem(menu, 8999, MF_BYCOMMAND | MF_CHECKED), -1);
  EXPECT_EQ(CheckMenuItem(0x777, 8002, MF_CHECKED), -1);
}

}  // namespace
