// The cut of a text read with a byte limit, which the title step uses to recognise the
// read-back of its own long decorated titles.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tick/utf8_cut.h"

namespace {

struct Case {
  std::string text;
  int limit;
  int length;
};

TEST(Utf8Cut, NeverInsideACharacter) {
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const Case cases[] = {
      {"", 10, 0},
      {"abc", 10, 3},
      {"abcdefghij", 10, 9},            // at most limit - 1 bytes
      {"abcdefghi", 10, 9},
      {"abcdefgh" + euro, 10, 8},       // the cut would fall after its first byte
      {"abcdefg" + euro, 10, 7},        // ... or after its second
      {"abcdef" + euro, 10, 9},         // it ends exactly at the limit
      {"abcdef" + euro + "x", 10, 9},
      {"ab\xC3\xA9", 4, 2},             // a two-byte character cut after its first byte
      {"abc", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8CutLength(c.text.c_str(), c.limit), c.length) << c.text;
}

TEST(Utf8Cut, ReadBackComparison) {
  const std::string composed = "10:00 - " + std::string(20, 'a') + "\xE2\x82\xAC";
  // A read with limit 30 keeps 28 bytes: 29 would split the euro sign.
  const std::string readBack = composed.substr(0, 28);
  EXPECT_TRUE(EqualsAsReadBack(composed.c_str(), readBack.c_str(), 30));
  EXPECT_FALSE(EqualsAsReadBack(composed.c_str(), readBack.substr(0, 27).c_str(), 30));
  EXPECT_FALSE(EqualsAsReadBack(composed.c_str(), "10:00 - other", 30));
  EXPECT_TRUE(EqualsAsReadBack("short", "short", 30));
  EXPECT_FALSE(EqualsAsReadBack("short", "shorter", 30));
}

TEST(Utf8Cut, IncompleteLastCharacterDropped) {
  const std::string euro = "\xE2\x82\xAC";
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"abc", 3},
      {"ab" + euro, 5},                     // complete
      {"ab\xE2\x82", 2},                    // two of three bytes left
      {"ab\xE2", 2},
      {"ab\xC3", 2},
      {"ab\xC3\xA9", 4},
      {"ab\xF0\x9F\x98", 2},                // three of four
      {"ab\xF0\x9F\x98\x80", 6},
      {"\x80\x80", 2},                      // stray continuation bytes are left alone
      {"ab" + euro + "\x80", 6},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(Utf8CompleteLength(text.c_str()), length) << text;
}

TEST(Utf8Cut, FirstCharacters) {
  const std::string e = "\xC3\xA9";             // two bytes
  const std::string grin = "\xF0\x9F\x98\x80";  // four
  const Case cases[] = {
      // text, characters, bytes
      {"", 3, 0},
      {"abc", 3, 3},
      {"abcd", 3, 3},
      {e + e + e + e, 3, 6},
      {"a" + grin + e + "b", 3, 7},
      {grin + grin, 1, 4},
      {"abc", 0, 0},
      {"\x80\x80" "ab", 1, 3},  // stray continuation bytes stay with the character before
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8CharactersLength(c.text.c_str(), c.limit), c.length) << c.text;
}

}  // namespace
