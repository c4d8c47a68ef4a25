// The dialog manager's keyboard and mouse: Tab order over enabled tab stops, arrows
// within a group, automatic radio groups, Enter and Escape routing, mnemonics.
#include <gtest/gtest.h>

#include "platform/dialog/dialog_fixture.h"
#include "platform/core/window_access.h"
#include "platform/dialog/dialog_queries.h"

namespace {

using namespace testing_support;

// Keys are posted, so a press takes effect only after its step returns. Each forward step
// therefore records the focus left by the step before and then presses Tab. Ten records go with
// ten Tabs, and the result of the tenth is first used by the backward part.
TEST_F(DialogTest, TabAndShiftTabVisitEnabledTabStopsInTemplateOrder) {
  std::vector<int> forward, backward;
  std::vector<std::function<void(HWND)>> steps;
  steps.push_back([&](HWND d) {
    // With these two disabled, the order must go from Alpha straight to Gamma, and IDCANCEL must
    // not turn up in the expected list.
    EnableWindow(GetDlgItem(d, kRadioBeta), FALSE);
    EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
    forward.push_back(focusedId(d));
    press(d, VK_TAB);
  });
  for (int i = 0; i < 9; ++i) {
    steps.push_back([&](HWND d) {
      forward.push_back(focusedId(d));
      press(d, VK_TAB);
    });
  }
  for (int i = 0; i < 3; ++i) {
    steps.push_back([&](HWND d) {
      press(d, VK_TAB, true);
    });
    // The focus is read in a step of its own, once the posted Shift+Tab has been handled; read
    // right after the press it would still be the old control.
    steps.push_back([&](HWND d) { backward.push_back(focusedId(d)); });
  }
  runDialog("FORM", steps);
  const std::vector<int> expectedForward = {kEditHello, kEditUpper, kRadioAlpha, kRadioGamma, kCheck,
                                            kEditLabelled, IDOK, kDefault, kEditHello, kEditUpper};
  EXPECT_EQ(forward, expectedForward);
  // The last forward Tab went on to Alpha; Shift+Tab comes back and wraps.
  const std::vector<int> expectedBackward = {kEditUpper, kEditHello, kDefault};
  EXPECT_EQ(backward, expectedBackward);
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndClickRadioButtons) {
  std::vector<int> focus;
  std::vector<UINT> checks;
  auto record = [&](HWND d) {
    focus.push_back(focusedId(d));
    // Packs the three checks into one number, so that 1 is Gamma alone, 100 is Alpha alone, and
    // two buttons checked at once would show as 101 or the like.
    checks.push_back(IsDlgButtonChecked(d, kRadioAlpha) * 100 + IsDlgButtonChecked(d, kRadioBeta) * 10 +
                     IsDlgButtonChecked(d, kRadioGamma));
  };
  runDialog("FORM", {[&](HWND d) {
                       EnableWindow(GetDlgItem(d, kRadioBeta), FALSE);
                       // The dialog opens with the focus on the first edit field, so the focus has
                       // to be put into the group before an arrow can move within it.
                       platform::focusAsTab(GetDlgItem(d, kRadioAlpha));
                       press(d, VK_DOWN);  // skips the disabled Beta
                     },
                     [&](HWND d) {
                       record(d);
                       press(d, VK_DOWN);  // wraps inside the group, not into the check box
                     },
                     [&](HWND d) {
                       record(d);
                       press(d, VK_UP);
                     },
                     record});
  // With Beta out, Down goes from Alpha to Gamma, Down again wraps to Alpha, and Up wraps back to
  // Gamma; the check follows the focus each time.
  EXPECT_EQ(focus, (std::vector<int>{kRadioGamma, kRadioAlpha, kRadioGamma}));
  EXPECT_EQ(checks, (std::vector<UINT>{1, 100, 1}));
}

TEST_F(DialogTest, AutomaticButtonsByMouseAndByProgram) {
  std::vector<UINT> states;
  auto record = [&](HWND d) {
    // One decimal digit per button: 101 is Beta and the check box, 1000 is Alpha with the check
    // box cleared again by its second click.
    states.push_back(IsDlgButtonChecked(d, kRadioAlpha) * 1000 + IsDlgButtonChecked(d, kRadioBeta) * 100 +
                     IsDlgButtonChecked(d, kRadioGamma) * 10 + IsDlgButtonChecked(d, kCheck));
  };
  runDialog("FORM", {[&](HWND d) { click(d, kRadioBeta); click(d, kCheck); },
                     [&](HWND d) {
                       record(d);
                       click(d, kRadioAlpha);
                       click(d, kCheck);
                     },
                     [&](HWND d) {
                       record(d);
                       // Unlike the posted clicks, this call works at once, so its result can be
                       // recorded in the same step.
                       CheckRadioButton(d, kRadioAlpha, kRadioGamma, kRadioGamma);
                       record(d);
                       EnableWindow(GetDlgItem(d, kCheck), FALSE);
                       click(d, kCheck);  // a disabled control takes no click
                     },
                     record});
  EXPECT_EQ(states, (std::vector<UINT>{101, 1000, 10, 10}));
  // BN_CLICKED for every click that reached a button, none from CheckRadioButton.
  std::vector<int> clicked;
  for (const Command& c : commands) {
    if (c.code == BN_CLICKED) clicked.push_back(c.id);
  }
  EXPECT_EQ(clicked, (std::vector<int>{kRadioBeta, kCheck, kRadioAlpha, kCheck}));
}

struct EnterCase {
  const char* name;
  const char* dialog;
  int focus;
  int disable;  // 0: none
  int key;
  // The ids expected, in order; an empty list means that the key must send no command at all.
  std::vector<int> commands;
};

// A template without a default button falls back to IDOK, but a disabled default button does not:
// Enter then sends nothing.
const EnterCase kEnterCases[] = {
    {"edit field: the default push button", "FORM", kEditHello, 0, VK_RETURN, {kDefault}},
    {"focused push button wins", "FORM", IDCANCEL, 0, VK_RETURN, {IDCANCEL}},
    {"no default push button: IDOK", "PLAIN", kEditHello, 0, VK_RETURN, {IDOK}},
    {"disabled default button: nothing", "FORM", kEditHello, kDefault, VK_RETURN, {}},
    {"Escape: IDCANCEL from anywhere", "FORM", kDefault, 0, VK_ESCAPE, {IDCANCEL}},
    {"Space presses the focused button", "FORM", kDefault, 0, VK_SPACE, {kDefault}},
};

class EnterTest : public DialogTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterTest, CommandSent) {
  const EnterCase& c = GetParam();
  runDialog(c.dialog, {[&](HWND d) {
              if (c.disable != 0) EnableWindow(GetDlgItem(d, c.disable), FALSE);
              platform::focusAsTab(GetDlgItem(d, c.focus));
              // Drops whatever the set-up above has sent. The key is only posted below, so its
              // command arrives after this and is kept.
              commands.clear();
              press(d, c.key);
            }});
  std::vector<int> ids;
  for (const Command& cmd : commands) ids.push_back(cmd.id);
  EXPECT_EQ(ids, c.commands);
}

INSTANTIATE_TEST_SUITE_P(Routing, EnterTest, ::testing::ValuesIn(kEnterCases), [](const auto& info) {
  std::string n;
  // Test names may hold only letters, digits and underscores, so "edit field: the" becomes
  // "edit_field__the". The cast keeps std::isalnum from getting a negative value, which is
  // undefined.
  for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

TEST_F(DialogTest, MnemonicsClickButtonsAndFocusAfterLabels) {
  int afterLabel = 0;
  runDialog("FORM", {[&](HWND d) {
                       // A lower-case letter for "&Beta" and an upper-case one for the label: the
                       // match ignores case. Both are handled in this order before the next step.
                       PostMessage(d, WM_SYSCHAR, 'b', 0);
                       PostMessage(d, WM_SYSCHAR, 'N', 0);
                     },
                     [&](HWND d) { afterLabel = focusedId(d); }});
  EXPECT_EQ(afterLabel, kEditLabelled);
  // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
  // Only the first command is checked, because the later mnemonic may add others.
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().id, kRadioBeta);
}

}  // namespace

namespace {

using namespace testing_support;

TEST_F(DialogTest, AHiddenControlIsSkippedAndItsPlaceShowsTheFace) {
  int next = 0;
  std::uint32_t before = 0, after = 0;
  runDialog("FORM", {[&](HWND d) {
                       RECT r = platform::dialogControlRect(GetDlgItem(d, kEditUpper));
                       const platform::Surface* s = platform::windowSurface(d);
                       // The surface is read directly, before and after hiding, with no wait
                       // between: the dialog must have repainted the place by the time ShowWindow
                       // returns.
                       before = s->pixel(r.left + 3, (r.top + r.bottom) / 2);
                       ShowWindow(GetDlgItem(d, kEditUpper), SW_HIDE);
                       after = s->pixel(r.left + 3, (r.top + r.bottom) / 2);
                       press(d, VK_TAB);  // from the first field, past the hidden one
                     },
                     [&](HWND d) { next = focusedId(d); }});
  EXPECT_EQ(before, 0xFFFFFFu);  // a white field
  EXPECT_EQ(after, 0xC0C0C0u);
  EXPECT_EQ(next, kRadioAlpha);
}

}  // namespace
