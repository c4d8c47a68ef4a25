// Line breaking of static texts: at blanks, with runs of blanks kept as written, so that
// a run too wide for the rest of the line pushes the next word onto the next line.
#include <gtest/gtest.h>

#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_state.h"

namespace {

struct WrapCase {
  const char* name;
  std::string text;
  std::string widthOf;  // the control is exactly as wide as this text
  std::vector<std::string> lines;
};

const WrapCase kCases[] = {
    {"fits on one line", "Back to the dialog", "Back to the dialog", {"Back to the dialog"}},
    {"breaks at the last blank that fits", "one two three", "one two thr", {"one two", "three"}},
    {"a run of blanks that fits stays", "- Always on Top     - keep", "- Always on Top     - keep Horlogix",
     {"- Always on Top     - keep"}},
    // Counted as the template counts (every character at the average letter width) the
    // run passes the edge, though in our narrower face it would fit.
    {"a run that passes the edge as counted ends the line", "- Always on Top     - keep",
     "- Always on Top     - keep", {"- Always on Top", "- keep"}},
    {"a run too wide pushes the next word down", "selected then the                    absolute values",
     "selected then the absolute", {"selected then the", "absolute values"}},
    {"leading blanks of the text are kept", "  - if Real-time", "  - if Real-time", {"  - if Real-time"}},
    {"a line end breaks", "first\nsecond", "first second", {"first", "second"}},
    {"a word wider than the control is not broken", "Alarm:", "Alarm", {"Alarm:"}},
    {"empty text is one empty line", "", "x", {""}},
};

class StaticTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(StaticTextTest, Lines) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(platform::wrapStaticText(c.text, platform::textWidth(c.widthOf)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Wrap, StaticTextTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

}  // namespace
