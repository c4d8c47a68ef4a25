// List boxes: items added and read back through the text calls, the selection by program,
// keyboard and mouse, its notifications, and scrolling to keep the selection in view.
#include <gtest/gtest.h>

#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_queries.h"

namespace {

using namespace testing_support;

// The results of the calls are collected in one list in the order made and compared as a whole, so
// a call added to a step needs its value at the same place in the expected list.
TEST_F(DialogTest, ListBoxSelectionScrollingAndNotifications) {
  std::vector<LRESULT> got;
  std::string text;
  runDialog("LIST", {[&](HWND d) {
                       HWND list = GetDlgItem(d, kList);
                       for (int i = 0; i < 20; ++i) {
                         std::string item = "file" + std::to_string(i) + ".wav";
                         // The returned index shows that items stay in the order added: in a
                         // sorted list "file10.wav" would go in at 2, not 10.
                         got.push_back(SendTextMessage(list, LB_ADDSTRING, 0, item.c_str()));
                       }
                       got.push_back(SendMessage(list, LB_GETCOUNT, 0, 0));
                       got.push_back(SendMessage(list, LB_GETCURSEL, 0, 0));
                       got.push_back(SendMessage(list, LB_SETCURSEL, 25, 0));  // out of range
                       got.push_back(SendMessage(list, LB_SETCURSEL, 18, 0));
                       // Kept as true or false, since the exact top row depends on how many rows
                       // the control shows.
                       got.push_back(SendMessage(list, LB_GETTOPINDEX, 0, 0) > 0);  // scrolled to it
                       char buffer[32];
                       got.push_back(SendBufferMessage(list, LB_GETTEXT, 18, buffer));
                       text = buffer;
                       // From here on only the notifications caused by the keys are counted.
                       commands.clear();
                       platform::focusAsTab(list);
                       press(d, VK_DOWN);
                       press(d, VK_DOWN);  // already the last: no change, no notification
                       // Home selects item 0 and must scroll the list back up; both are read in
                       // the next step, after the keys have been handled.
                       press(d, VK_HOME);
                     },
                     [&](HWND d) {
                       HWND list = GetDlgItem(d, kList);
                       got.push_back(SendMessage(list, LB_GETCURSEL, 0, 0));
                       got.push_back(SendMessage(list, LB_GETTOPINDEX, 0, 0));
                       SendMessage(list, LB_RESETCONTENT, 0, 0);
                       got.push_back(SendMessage(list, LB_GETCOUNT, 0, 0));
                       got.push_back(SendMessage(list, LB_GETCURSEL, 0, 0));
                     }});
  std::vector<LRESULT> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  for (LRESULT v : {20, LB_ERR, LB_ERR, 18, 1, 10, 0, 0, 0, LB_ERR}) expected.push_back(v);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(text, "file18.wav");
  std::vector<int> codes;
  for (const Command& c : commands) {
    // Leaves out commands from other controls. Two remain: 18 to 19 by the first Down, and 19 to 0
    // by Home.
    if (c.id == kList) codes.push_back(c.code);
  }
  EXPECT_EQ(codes, (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE}));
}

TEST_F(DialogTest, ListBoxClickSelectsAndDoubleClickNotifies) {
  // Neither an index nor LB_ERR, so a step that did not run cannot pass for a result.
  int selected = -2;
  runDialog("LIST", {[&](HWND d) {
                       HWND list = GetDlgItem(d, kList);
                       for (const char* item : {"a.wav", "b.wav", "c.wav"}) SendTextMessage(list, LB_ADDSTRING, 0, item);
                       RECT r = platform::dialogControlRect(list);
                       // The second row: the border, then 16 pixels a row.
                       LPARAM at = MAKELONG(static_cast<WORD>(r.left + 10), static_cast<WORD>(r.top + 2 + 16 + 8));
                       commands.clear();
                       PostMessage(d, WM_LBUTTONDOWN, 0, at);
                       PostMessage(d, WM_LBUTTONUP, 0, at);
                       // The second press of a double click arrives as this message instead of a
                       // button-down. The row is already selected, so only LBN_DBLCLK is sent and
                       // no second LBN_SELCHANGE.
                       PostMessage(d, WM_LBUTTONDBLCLK, 0, at);
                       PostMessage(d, WM_LBUTTONUP, 0, at);
                     },
                     [&](HWND d) { selected = SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0); }});
  EXPECT_EQ(selected, 1);
  std::vector<int> codes;
  // No filter by id here: a command from another control would fail the test too.
  for (const Command& c : commands) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
}

}  // namespace
