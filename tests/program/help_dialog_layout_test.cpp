// The layout words of the help texts hold in our face: in "HELP" the second columns of
// the three menu commands start at one x, measured on the painted dialog; in "ICONICSET"
// the runs of blanks push the words after them onto the next line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_queries.h"
#include "platform/dialog/dialog_state.h"
#include "resources/help_dialog_templates.h"
#include "resources/program_resources.h"

namespace {

class HelpLayoutTest : public testing_support::DialogTest {};

// The x of the first ink after the first gap of at least `gap` empty columns, in the
// rows of `r` on `surface`; -1 when there is none.
int secondColumnInk(const platform::Surface& surface, RECT r, int gap) {
  int empty = 0;
  bool seenInk = false;
  for (int x = r.left; x < r.right; ++x) {
    bool ink = false;
    for (int y = r.top; y < r.bottom && !ink; ++y) ink = surface.pixel(x, y) == 0x000000;
    if (ink && seenInk && empty >= gap) return x;
    if (ink) {
      seenInk = true;
      empty = 0;
    } else {
      ++empty;
    }
  }
  return -1;
}

TEST_F(HelpLayoutTest, HelpCommandColumnsLineUp) {
  RegisterProgramResources();
  const char* commands[] = {"- Always on Top", "- No Desktop Icon", "- Record Icon Position"};
  std::vector<int> starts;
  int widestFirst = 0;
  for (const char* c : commands) widestFirst = std::max(widestFirst, platform::textWidth(c));
  runDialog("HELP", {[&](HWND dialog) {
    const platform::Surface* surface = platform::windowSurface(dialog);
    ASSERT_NE(surface, nullptr);
    platform::OpenDialog* open = platform::findDialog(dialog);
    ASSERT_NE(open, nullptr);
    for (const auto& control : open->controls) {
      HWND child = control->window;
      char text[128] = {};
      GetWindowText(child, text, sizeof text);
      for (const char* c : commands) {
        if (std::string(text).rfind(std::string(c) + "  ", 0) != 0) continue;
        RECT r = platform::dialogControlRect(child);
        int x = secondColumnInk(*surface, r, 2 * platform::textWidth(" ") + 2) - r.left;
        starts.push_back(x);
      }
    }
  }});
  ASSERT_EQ(starts.size(), 3u) << "the three command texts of HELP were not found";
  EXPECT_EQ(starts[0], starts[1]);
  EXPECT_EQ(starts[1], starts[2]);
  EXPECT_GT(starts[0], widestFirst) << "a second column starts inside the widest first one";
}

TEST(HelpLayout, IconicSetRunsOfBlanksPushTheNextWordsDown) {
  struct Expected {
    const char* begins;
    std::vector<std::string> lines;
  };
  const Expected cases[] = {
      {"  - if Real-time value and Absolute",
       {"  - if Real-time value and Absolute type are selected then the", "absolute values are displayed"}},
      {"  - if Real-time value and Relative",
       {"  - if Real-time value and Relative type are selected then the",
        "information displayed will reflect memory and resource changes",
        "within the last second - use this to see what happens when", "applications load"}},
      {"  - if From Now On value and Relative",
       {"  - if From Now On value and Relative type are selected then a",
        "snapshot of the current memory and resources is taken and then", "the behaviour is same as above"}},
  };
  const DLGTEMPLATE& iconic = resources::kIconicSetTemplate;
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.begins);
    const DLGITEMTEMPLATE* found = nullptr;
    for (int i = 0; i < iconic.itemCount; ++i) {
      if (std::string(iconic.items[i].text).rfind(e.begins, 0) == 0) found = &iconic.items[i];
    }
    ASSERT_NE(found, nullptr);
    int width = platform::dialogUnitsToPixelsX(found->cx);
    int height = platform::dialogUnitsToPixelsY(found->cy);
    std::vector<std::string> lines = platform::wrapStaticText(found->text, width);
    EXPECT_EQ(lines, e.lines);
    EXPECT_LE(static_cast<int>(lines.size()) * platform::dialogFontMetrics().lineHeight, height + 2);
  }
}

}  // namespace
