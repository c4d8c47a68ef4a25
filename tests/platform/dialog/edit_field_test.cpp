// Edit fields: what typing and program writes do to the text, the modified flag, the
// caret and the selection; the limit in characters; EN_CHANGE sent from inside a change,
// so that a dialog procedure may rewrite the field re-entrantly.
#include <gtest/gtest.h>

#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_queries.h"

namespace {

using testing_support::DialogTest;
using testing_support::kEditHello;
using testing_support::kEditUpper;
using Step = std::function<void(HWND)>;

// One run of the actions on one field of the form, and what the field must hold afterwards. Keys
// and typed text go to the dialog and reach the control with the focus, so a case needs "tab"
// before them; a program write goes to the field by its id and needs no focus.
struct EditCase {
  const char* name;
  int field;
  std::vector<std::string> actions;  // "=TEXT" program write, "tab" focus as Tab, "@N" click at char, "<VK>" a key, else typed text
  std::string text;
  bool modified;
  // Selection ends count characters, not bytes: after typing "€uro" the caret is at 4, though the
  // text is six bytes long. Equal ends mean a caret with nothing selected.
  int selectionStart;
  int selectionEnd;
};

// Names must match exactly, without brackets or "Shift+"; an unknown name gives 0, which is then
// pressed as the key.
int keyOf(const std::string& name) {
  if (name == "Back") return VK_BACK;
  if (name == "Delete") return VK_DELETE;
  if (name == "Home") return VK_HOME;
  if (name == "End") return VK_END;
  if (name == "Left") return VK_LEFT;
  if (name == "Right") return VK_RIGHT;
  return 0;
}

// The form's first field starts as "hello". In the Shift+Left case the caret goes from 5 back to
// 3, so "lo" is selected and Q replaces it, giving "helQ" with the caret at 4. In the last case
// the caret is at 3 after typing, Left puts it at 2, and Backspace removes the whole emoji,
// leaving "ab" with the caret at 1.
const EditCase kCases[] = {
    {"program write clears the flag, caret at start", kEditHello, {"tab", "x", "=abc"}, "abc", false, 0, 0},
    {"typing after a write goes in at the start", kEditHello, {"=abc", "tab", "<Home>", "x"}, "xabc", true, 1, 1},
    {"Tab selects all and typing replaces it", kEditHello, {"tab", "Z"}, "Z", true, 1, 1},
    {"Backspace and Delete around the caret", kEditHello, {"tab", "<End>", "<Back>", "<Home>", "<Delete>"}, "ell", true, 0, 0},
    {"Backspace at the start changes nothing", kEditHello, {"tab", "<Home>", "<Back>"}, "hello", false, 0, 0},
    {"Shift+Left extends from the caret", kEditHello, {"tab", "<End>", "<Shift+Left>", "<Shift+Left>", "Q"}, "helQ", true, 4, 4},
    {"Left collapses a selection to its start", kEditHello, {"tab", "<Left>", "Q"}, "Qhello", true, 1, 1},
    {"upper-case field", kEditUpper, {"tab", "ab1é"}, "AB1é", true, 4, 4},
    {"multi-byte text in characters", kEditHello, {"tab", "€uro"}, "€uro", true, 4, 4},
    {"a character beyond 16 bits is one character", kEditHello, {"tab", "a😀b", "<Left>", "<Back>"}, "ab", true, 1, 1},
};

class EditFieldTest : public DialogTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldTest, TextFlagAndSelection) {
  const EditCase& c = GetParam();
  std::vector<Step> steps;
  for (const std::string& a : c.actions) {
    // One step per action, so that posted input is handled before the next action starts. The
    // action is copied into the step because the steps run later, inside runDialog.
    steps.push_back([&, a](HWND d) {
      HWND field = GetDlgItem(d, c.field);
      if (a == "tab") {
        platform::focusAsTab(field);
      } else if (a[0] == '=') {
        // Skips the equals sign; "=" alone would write an empty text.
        SetDlgItemText(d, c.field, a.c_str() + 1);
      } else if (a[0] == '<') {
        // Cuts the angle brackets off: "<Shift+Left>" gives "Shift+Left", and the six characters
        // of the prefix are dropped below to leave "Left".
        std::string k = a.substr(1, a.size() - 2);
        bool shift = k.rfind("Shift+", 0) == 0;
        press(d, keyOf(shift ? k.substr(6) : k), shift);
      } else {
        type(d, a);
      }
    });
  }
  std::string gotText;
  // If the reading step never ran, the selection would stay -1, whose two words are 65535 and
  // match no case.
  LRESULT modified = -1, selection = -1;
  // Reads the field in a step after the last action, when its posted keys have been handled.
  steps.push_back([&](HWND d) {
    gotText = text(d, c.field);
    modified = SendDlgItemMessage(d, c.field, EM_GETMODIFY, 0, 0);
    selection = SendDlgItemMessage(d, c.field, EM_GETSEL, 0, 0);
  });
  runDialog("FORM", steps);
  EXPECT_EQ(gotText, c.text);
  EXPECT_EQ(modified != 0, c.modified);
  EXPECT_EQ(LOWORD(selection), c.selectionStart);
  EXPECT_EQ(HIWORD(selection), c.selectionEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditFieldTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n;
                           // Names must still differ after this replacement, or the test framework
                           // rejects the suite.
                           for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

// Each accented letter is two bytes in UTF-8, so a limit of three bytes would stop after the
// first; counted in characters, three fit and the x is dropped.
TEST_F(DialogTest, LimitCountsCharactersNotBytes) {
  std::string got;
  runDialog("FORM", {[&](HWND d) {
                       SendDlgItemMessage(d, kEditHello, EM_LIMITTEXT, 3, 0);
                       // Focus as by Tab selects the old text, so the typing replaces "hello"
                       // instead of adding to a field already over the limit.
                       platform::focusAsTab(GetDlgItem(d, kEditHello));
                       type(d, "éàüx");
                     },
                     [&](HWND d) {
                       got = text(d, kEditHello);
                       // A write is not cut by the limit; typing into it adds nothing.
                       SetDlgItemText(d, kEditHello, "four");
                       // Puts the caret at the end with nothing selected, so the typed character
                       // would have to lengthen the text.
                       SendDlgItemMessage(d, kEditHello, EM_SETSEL, 0, MAKELONG(4, 4));
                       type(d, "!");
                     },
                     [&](HWND d) { EXPECT_EQ(text(d, kEditHello), "four"); }});
  EXPECT_EQ(got, "éàü");
}

TEST_F(DialogTest, SetSelectionToTheEndAndBack) {
  LRESULT all = 0, caret = 0;
  runDialog("FORM", {[&](HWND d) {
    SendDlgItemMessage(d, kEditHello, EM_SETSEL, 1, MAKELONG(0, 0xFFFF));
    all = SendDlgItemMessage(d, kEditHello, EM_GETSEL, 0, 0);
    // The ends also come in the wrong order: 9 is cut to 5, and the pair is then put in order as 2
    // to 5.
    SendDlgItemMessage(d, kEditHello, EM_SETSEL, 0, MAKELONG(9, 2));
    caret = SendDlgItemMessage(d, kEditHello, EM_GETSEL, 0, 0);
  }});
  EXPECT_EQ(all, MAKELONG(0, 5));
  EXPECT_EQ(caret, MAKELONG(2, 5));  // out-of-range ends are cut to the text
}

// A procedure that cleans the field up on every change the user made, as the alarm-time
// fields do: it rewrites the text (which clears the flag and puts the caret at the start)
// and swaps the first two digits.
TEST_F(DialogTest, ChangeNotificationLetsTheDialogRewriteTheField) {
  std::vector<std::pair<std::string, bool>> notifications;
  dialogHandler = [&](HWND d, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
    // The control's id comes in wParam and the notification code in the high word of lParam;
    // everything else is left to the normal handling.
    if (message != WM_COMMAND || wParam != kEditHello || HIWORD(lParam) != EN_CHANGE) return FALSE;
    bool modified = SendDlgItemMessage(d, kEditHello, EM_GETMODIFY, 0, 0) != 0;
    notifications.emplace_back(text(d, kEditHello), modified);
    // Ends the recursion. The rewrite below sends EN_CHANGE again, but with the flag cleared, so
    // the inner call records the text and returns without writing.
    if (!modified) return TRUE;
    std::string t = text(d, kEditHello);
    if (t.size() >= 2) std::swap(t[0], t[1]);
    SetDlgItemText(d, kEditHello, t.c_str());  // re-enters this procedure
    return TRUE;
  };
  std::string after;
  runDialog("FORM", {[&](HWND d) {
                       platform::focusAsTab(GetDlgItem(d, kEditHello));
                       type(d, "15");
                     },
                     [&](HWND d) { after = text(d, kEditHello); }});
  EXPECT_EQ(after, "15");
  // "1" replaces the selected text and is rewritten, which leaves the caret at the start. The "5"
  // therefore goes in front, giving "51", and the swap turns it into "15". Each typed character
  // gives a pair: the user's change, then the rewrite's.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"1", true}, {"1", false}, {"51", true}, {"15", false}};
  EXPECT_EQ(notifications, expected);
}

}  // namespace

namespace {

using testing_support::DialogTest;
using testing_support::kEditHello;

TEST_F(DialogTest, ClickPlacesTheCaretAndDragSelects) {
  LRESULT afterClick = 0, afterDrag = 0;
  int focus = 0;
  runDialog("FORM", {[&](HWND d) {
                       // The focus starts elsewhere, so that finding it on the clicked field later
                       // proves that the click moved it.
                       platform::focusAsTab(GetDlgItem(d, testing_support::kEditUpper));
                       RECT r = platform::dialogControlRect(GetDlgItem(d, kEditHello));
                       WORD y = static_cast<WORD>((r.top + r.bottom) / 2);
                       // Two pixels inside the left edge, at mid-height, lands before the first
                       // character. The point is in the dialog's coordinates, since the messages
                       // are posted to the dialog.
                       LPARAM start = MAKELONG(static_cast<WORD>(r.left + 2), y);
                       PostMessage(d, WM_LBUTTONDOWN, 0, start);
                       PostMessage(d, WM_LBUTTONUP, 0, start);
                     },
                     [&](HWND d) {
                       focus = focusedId(d);
                       afterClick = SendDlgItemMessage(d, kEditHello, EM_GETSEL, 0, 0);
                       RECT r = platform::dialogControlRect(GetDlgItem(d, kEditHello));
                       WORD y = static_cast<WORD>((r.top + r.bottom) / 2);
                       PostMessage(d, WM_LBUTTONDOWN, 0, MAKELONG(static_cast<WORD>(r.left + 2), y));
                       // A point near the right edge is past the end of "hello", so the selection
                       // runs to position 5.
                       PostMessage(d, WM_MOUSEMOVE, 1, MAKELONG(static_cast<WORD>(r.right - 2), y));
                       PostMessage(d, WM_LBUTTONUP, 0, MAKELONG(static_cast<WORD>(r.right - 2), y));
                     },
                     [&](HWND d) { afterDrag = SendDlgItemMessage(d, kEditHello, EM_GETSEL, 0, 0); }});
  EXPECT_EQ(focus, kEditHello);
  EXPECT_EQ(afterClick, MAKELONG(0, 0));  // a click selects nothing, unlike Tab
  EXPECT_EQ(afterDrag, MAKELONG(0, 5));
}

}  // namespace
