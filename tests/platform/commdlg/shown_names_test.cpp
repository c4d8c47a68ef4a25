// File names as the picker shows and orders them; their bytes stay as they are.
#include "platform/commdlg/shown_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::shownName;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(ShownNames, TextStaysAndEveryByteThatIsNoTextShowsAsReplacement) {
  const std::pair<std::string, std::string> cases[] = {
      {"ding.wav", "ding.wav"},
      {"\xC3\xA9t\xC3\xA9.wav", "\xC3\xA9t\xC3\xA9.wav"},            // UTF-8 "été"
      {"\xE9t\xE9.wav", kReplacement + "t" + kReplacement + ".wav"},  // Latin-1 "été"
      {"\xF0\x9F\x94\x94.wav", "\xF0\x9F\x94\x94.wav"},              // a four-byte bell
      {"a\xE2\x82", "a" + kReplacement + kReplacement},               // cut short at the end
      {"\xC0\xAF", kReplacement + kReplacement},                      // an overlong "/"
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},   // a surrogate
      {"new\nline\r.wav", "new" + kReplacement + "line" + kReplacement + ".wav"},
      {"tab\there", "tab" + kReplacement + "here"},
      {"", ""},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(shownName(bytes), shown) << bytes;
}

TEST(ShownNames, SortedRegardlessOfLetterCaseThenByBytes) {
  std::vector<std::string> names = {"UPPER.WAV", "ding.wav", "Bell.wav", "bell.wav", "alarm.wav"};
  platform::sortNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"alarm.wav", "Bell.wav", "bell.wav", "ding.wav", "UPPER.WAV"}));
}

TEST(ShownNames, OnlyLineBreaksKeepAPathFromAProfile) {
  EXPECT_TRUE(platform::storableInProfile("/snd/\xE9t\xE9 ; = [x].wav"));
  EXPECT_FALSE(platform::storableInProfile("/snd/new\nline.wav"));
  EXPECT_FALSE(platform::storableInProfile("/snd/return\r.wav"));
}

}  // namespace
