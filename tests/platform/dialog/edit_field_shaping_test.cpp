// An edit field measures its text as it is drawn: a click lands between the characters
// seen there (in right-to-left text the start of the text is at the right), the caret
// stands at the shaped line's edges, and a selection covers the selected letters.
#include <gtest/gtest.h>

#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/dialog/dialog_state.h"

namespace {

using testing_support::DialogTest;
using testing_support::kEditHello;

class EditFieldShapingTest : public DialogTest {};

TEST_F(EditFieldShapingTest, ClicksCaretAndSelectionFollowTheShapedLine) {
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";  // four letters, read right to left
  runDialog("FORM", {[&](HWND dialog) {
    HWND field = GetDlgItem(dialog, kEditHello);
    SetWindowText(field, hebrew.c_str());
    platform::Control* c = platform::findControl(field);
    ASSERT_NE(c, nullptr);
    platform::ShapedLine line;
    platform::layoutLine(c->text, &line);
    ASSERT_EQ(line.characters.size(), 4u);
    // Where the text starts on screen: the field's text area, left-aligned.
    int origin = c->rect.left + 4;
    // Just inside the right end: before the first letter; the left end: after the last.
    EXPECT_EQ(platform::editCharacterAt(*c, origin + line.width - 1), 0);
    EXPECT_EQ(platform::editCharacterAt(*c, origin + 1), 4);
    // Right of the middle of the first letter's box, still before it.
    const platform::CharacterBox& first = line.characters[0];
    EXPECT_EQ(platform::editCharacterAt(*c, origin + first.right - 1), 0);
    EXPECT_EQ(platform::editCharacterAt(*c, origin + first.left + 1), 1);

    // The first two letters selected: the selection colour covers their boxes (the
    // right part of the line), not the left part.
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, 2));
    const platform::Surface* surface = platform::windowSurface(dialog);
    ASSERT_NE(surface, nullptr);
    // Whether the selection colour shows anywhere in a letter's box.
    auto selected = [&](const platform::CharacterBox& box) {
      for (int y = c->rect.top; y < c->rect.bottom; ++y) {
        for (int x = origin + box.left; x < origin + box.right; ++x) {
          if (surface->pixel(x, y) == platform::kSelectionPixel) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(selected(line.characters[0]));
    EXPECT_TRUE(selected(line.characters[1]));
    EXPECT_FALSE(selected(line.characters[2]));
    EXPECT_FALSE(selected(line.characters[3]));
  }});
}

}  // namespace
