// The profile parser on plain strings: lookups, write plans, numbers and the names a
// write accepts. Each table row is one shape of text the files meet in practice.
#include <gtest/gtest.h>

#include <climits>

#include "platform/kernel/profile_parser.h"

namespace {

using namespace std::string_literals;
using platform::ProfileChange;

// A missing key comes back as nullopt and a key with nothing after its equals sign as an empty
// string, and the tests rely on that difference. The keep argument caps how many bytes of a line
// are held; only the long-line test sets it.
std::optional<std::string> find(const std::string& text, const char* section, const char* key,
                                std::size_t keep = platform::kKeptLineBytes) {
  // A new source for each call, so every lookup starts at the first byte and none depends on the
  // one before.
  platform::StringSource source(text);
  return platform::findProfileValue(source, section, key, keep);
}

struct LookupCase {
  const char* what;
  // A std::string rather than a char pointer, because some rows hold NUL bytes. Those rows use the
  // s suffix; without it the text would end at its first NUL.
  std::string text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// A lookup ends with the first section of the name: in "[Icon]\nY=1\n[Icon]\nX=3\n" the X is not
// found, although a later Icon has it. Within a line the first equals sign splits, so "X=a=b"
// gives "a=b".
TEST(ProfileLookup, FindsTheValueOrReportsItMissing) {
  const LookupCase cases[] = {
      {"plain", "[Icon]\nX=5\n", "Icon", "X", "5"},
      {"empty text", "", "Icon", "X", std::nullopt},
      {"missing section", "[Alarm]\nX=5\n", "Icon", "X", std::nullopt},
      {"missing key", "[Icon]\nY=5\n", "Icon", "X", std::nullopt},
      {"empty value is present but empty", "[Icon]\nX=\n", "Icon", "X", ""},
      {"blank value is empty", "[Icon]\nX=  \t\n", "Icon", "X", ""},
      {"names ignore ASCII case", "[iCON]\nx=5\n", "Icon", "X", "5"},
      {"blanks around names and value", "  [ Icon ]  \n \t X  =  5 6 \t\n", "Icon", "X", "5 6"},
      {"blank inside a section name", "[Iconic Display]\nValueType=Absolute\n", "Iconic Display",
       "ValueType", "Absolute"},
      {"CRLF lines", "[Icon]\r\nX=5\r\nY=6\r\n", "Icon", "X", "5"},
      {"byte order mark", "\xEF\xBB\xBF[Icon]\nX=5\n", "Icon", "X", "5"},
      {"byte order mark only counts at the start", "[A]\n\xEF\xBB\xBF[Icon]\nX=5\n", "Icon", "X",
       std::nullopt},
      {"no final line end", "[Icon]\nX=5", "Icon", "X", "5"},
      {"lone CR at the very end", "[Icon]\nX=5\r", "Icon", "X", "5"},
      {"comments are not keys", "[Icon]\n;X=1\n  # X=2\nX=3\n", "Icon", "X", "3"},
      {"first key of a name wins", "[Icon]\nX=1\nx=2\n", "Icon", "X", "1"},
      {"first section of a name wins", "[Icon]\nY=1\n[Icon]\nX=3\n", "Icon", "X", std::nullopt},
      {"key of another section", "[A]\nX=1\n[Icon]\nY=2\n", "Icon", "X", std::nullopt},
      {"key before any section", "X=1\n[Icon]\nY=2\n", "Icon", "X", std::nullopt},
      {"equals sign inside the value", "[Icon]\nX=a=b\n", "Icon", "X", "a=b"},
      {"line without equals sign", "[Icon]\nX\nX=5\n", "Icon", "X", "5"},
      {"line with no key before equals", "[Icon]\n=4\nX=5\n", "Icon", "X", "5"},
      {"unclosed header is not a section", "[Icon]\n[broken\nX=5\n", "Icon", "X", "5"},
      {"text after the closing bracket", "[Icon] ; note\nX=5\n", "Icon", "X", "5"},
      {"NUL bytes in a junk line", "\0\0\xff\n[Icon]\nX=5\n"s, "Icon", "X", "5"},
      {"NUL byte inside a value is kept", "[Icon]\nX=a\0b\n"s, "Icon", "X", "a\0b"s},
      {"NUL byte inside a name never matches", "[Ic\0on]\nX=5\n"s, "Icon", "X", std::nullopt},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the label says
  // which row failed.
  for (const LookupCase& c : cases) {
    EXPECT_EQ(find(c.text, c.section, c.key), c.expected) << c.what;
  }
}

TEST(ProfileLookup, LinesLongerThanTheKeptPrefixStayBounded) {
  // Small enough that the 30-byte names below overrun it, which keeps the test texts short.
  const std::size_t keep = 16;
  // The kept prefix holds "Big=" and twelve bytes of the value.
  EXPECT_EQ(find("[S]\nBig=" + std::string(100, 'v') + " \nK=2\n", "S", "Big", keep),
            std::string(12, 'v'));
  // A key name past the prefix can be asked for but never matches; the next line reads.
  const std::string longKey(30, 'k');
  // The equals sign is byte 31 of its line, well outside the sixteen bytes kept.
  const std::string text = "[S]\n" + longKey + "=1\nK=2\n";
  EXPECT_EQ(find(text, "S", longKey.c_str(), keep), std::nullopt);
  // The rest of the long line has to be skipped up to its line end; if reading resumed at byte 17,
  // the leftover would pass for a line of its own.
  EXPECT_EQ(find(text, "S", "K", keep), "2");
  // A header whose name runs past the prefix still ends the section before it...
  const std::string longSection(30, 's');
  // The closing bracket is byte 32, past the prefix, yet it must still be noticed: taken for junk,
  // the header would leave K=2 in section S.
  EXPECT_EQ(find("[S]\n[" + longSection + "]\nK=2\n", "S", "K", keep), std::nullopt);
  EXPECT_EQ(find("[S]\n[" + longSection + "]\nK=2\n", longSection.c_str(), "K", keep),
            std::nullopt);
  // ...but a long line that only starts with '[' is junk inside the section.
  EXPECT_EQ(find("[S]\n[" + std::string(30, 'x') + "\nK=2\n", "S", "K", keep), "2");
}

// Both texts are whole files, so a row also proves that the bytes around the edit stay put. An
// empty value is not a null one: "" leaves "K=" in place, nullptr removes the line.
struct EditCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;    // nullptr: delete the section
  const char* value;  // nullptr: delete the key
  std::string after;
};

// Runs the two halves of a write as a caller would: the plan is made by reading the source, then
// applied to the same text. A plan only fits the text it was made from, so both steps take the
// same string.
std::string edit(const std::string& before, const ProfileChange& change, bool* changed) {
  platform::StringSource source(before);
  const platform::ProfileEdit plan = platform::planProfileWrite(source, change);
  *changed = plan.changed;
  return platform::applyProfileEdit(before, plan);
}

// Setting a key touches the first match only, while deleting takes every match, even in later
// sections of the same name. A replaced line is written anew in the caller's spelling: "x=1"
// becomes "X=5", and "K=1 ; x" loses its tail. New lines take the file's own line ends, and a new
// key goes right below the last key, above trailing blanks and comments.
TEST(ProfileWritePlan, ChangesOnlyTheLinesOfTheWrite) {
  const std::string bom = "\xEF\xBB\xBF";
  const EditCase cases[] = {
      {"creates the first section", "", "A", "K", "v", "[A]\nK=v\n"},
      {"replaces a value", "[A]\nK=1\n", "A", "K", "2", "[A]\nK=2\n"},
      {"keeps comments, blanks and order", "; top\n[A]\n; c\nK=1 ; x\n\n[B]\nZ=9\n", "A", "K",
       "2", "; top\n[A]\n; c\nK=2\n\n[B]\nZ=9\n"},
      {"keeps other lines' own spacing", "[A]\n  K2 =  x  \nK=1\n", "A", "K", "2",
       "[A]\n  K2 =  x  \nK=2\n"},
      {"keeps junk and NUL bytes", "\0\xff junk\n[A]\nK=1\n"s, "A", "K", "2",
       "\0\xff junk\n[A]\nK=2\n"s},
      {"new key after the section's last key", "[A]\nK=1\n\n; tail\n[B]\nZ=9\n", "A", "L", "3",
       "[A]\nK=1\nL=3\n\n; tail\n[B]\nZ=9\n"},
      {"new key in a section without keys", "[A]\n; c\n[B]\n", "A", "K", "1",
       "[A]\nK=1\n; c\n[B]\n"},
      {"new section after a blank line", "[A]\nK=1\n", "B", "Z", "2", "[A]\nK=1\n\n[B]\nZ=2\n"},
      {"new section when the last line has no end", "[A]\nK=1", "B", "Z", "2",
       "[A]\nK=1\n\n[B]\nZ=2\n"},
      {"new key under a header without line end", "[A]", "A", "K", "1", "[A]\nK=1\n"},
      {"new key after a last line without end", "[A]\nK=1", "A", "L", "2", "[A]\nK=1\nL=2\n"},
      {"replaced last line gets a line end", "[A]\nK=1", "A", "K", "2", "[A]\nK=2\n"},
      {"a lone CR at the end only lacks its LF", "[A]\nK=1\r", "A", "L", "2",
       "[A]\nK=1\r\nL=2\n"},
      {"new section after a lone CR at the end", "[A]\nK=1\r", "B", "Z", "2",
       "[A]\nK=1\r\n\n[B]\nZ=2\n"},
      {"CRLF value", "[A]\r\nK=1\r\n[B]\r\n", "A", "K", "2", "[A]\r\nK=2\r\n[B]\r\n"},
      {"CRLF new key", "[A]\r\nK=1\r\n[B]\r\n", "A", "L", "3", "[A]\r\nK=1\r\nL=3\r\n[B]\r\n"},
      {"CRLF new section", "[A]\r\nK=1\r\n", "C", "Z", "1", "[A]\r\nK=1\r\n\r\n[C]\r\nZ=1\r\n"},
      {"byte order mark kept", bom + "[A]\nK=1\n", "A", "K", "2", bom + "[A]\nK=2\n"},
      {"names matched without case", "[ICON]\nx=1\n", "Icon", "X", "5", "[ICON]\nX=5\n"},
      {"empty value keeps the key", "[A]\nK=1\n", "A", "K", "", "[A]\nK=\n"},
      {"first of duplicates replaced", "[A]\nK=1\nK=2\n[A]\nK=3\n", "A", "K", "9",
       "[A]\nK=9\nK=2\n[A]\nK=3\n"},
      {"delete every line of the key", "[A]\nK=1\nL=2\nk=3\n[B]\nK=4\n", "A", "K", nullptr,
       "[A]\nL=2\n[B]\nK=4\n"},
      {"delete the last line without end", "[A]\nL=2\nK=1", "A", "K", nullptr, "[A]\nL=2\n"},
      {"delete every section of the name", "[A]\nK=1\n; c\n[B]\nZ=1\n[a]\nK=2\n", "A", nullptr,
       nullptr, "[B]\nZ=1\n"},
      {"delete a section after a byte order mark", bom + "[A]\nK=1", "A", nullptr, nullptr, bom},
  };
  for (const EditCase& c : cases) {
    // Starts as the deletion of a whole section; a key and a value are added only where the row
    // has them.
    ProfileChange change{c.section, std::nullopt, std::nullopt};
    // The test for null must come first, since a string cannot be built from a null pointer.
    if (c.key) change.key = c.key;
    if (c.value) change.value = c.value;
    // Starts as the opposite of what is expected, so the check below passes only if the plan
    // reported a change.
    bool changed = false;
    EXPECT_EQ(edit(c.before, change, &changed), c.after) << c.what;
    EXPECT_TRUE(changed) << c.what;
  }
}

// Here the text must come back byte for byte and the plan must say so. Deleting what is not there
// counts as no change, not as a failure.
TEST(ProfileWritePlan, ReportsWritesThatChangeNothing) {
  const struct {
    const char* what;
    std::string text;
    ProfileChange change;
  } cases[] = {
      {"same value", "[A]\nK=1\n", {"A", "K", "1"}},
      {"same value on a CRLF line", "[A]\r\nK=1\r\n", {"A", "K", "1"}},
      {"deleting a missing key", "[A]\nL=1\n", {"A", "K", std::nullopt}},
      {"deleting a key of a missing section", "[B]\nK=1\n", {"A", "K", std::nullopt}},
      {"deleting a missing section", "[B]\nK=1\n", {"A", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    // Starts true for the same reason as above: only the plan can turn it false.
    bool changed = true;
    EXPECT_EQ(edit(c.text, c.change, &changed), c.text) << c.what;
    EXPECT_FALSE(changed) << c.what;
  }
  // "K = 1" already reads as 1, but the line a write would produce is "K=1". The comparison is
  // between lines, not values, so this counts as a change.
  bool changed = false;
  edit("[A]\nK = 1\n", {"A", "K", "1"}, &changed);
  EXPECT_TRUE(changed) << "a line spelled otherwise is rewritten";
}

// The check looks at the change alone, without any file text. Refused names are those that would
// not read back as given: "K=L" would split into key K, ";K" would be a comment, and the blanks in
// " A" or "K " would be trimmed. A line break in a value would start a second line. Deletions
// pass, having no value to check.
TEST(ProfileWritePlan, RefusesNamesAndValuesALineCannotHold) {
  const struct {
    ProfileChange change;
    bool writable;
  } cases[] = {
      {{"Iconic Display", "ValueType", "Absolute"}, true},
      {{"Sound", "HourlyWavFile", ""}, true},
      {{"Sound", "X", std::nullopt}, true},
      {{"Sound", std::nullopt, std::nullopt}, true},
      {{"", "K", "v"}, false},
      {{"A]B", "K", "v"}, false},
      {{"A\nB", "K", "v"}, false},
      {{" A", "K", "v"}, false},
      {{"A", "", "v"}, false},
      {{"A", "K=L", "v"}, false},
      {{"A", ";K", "v"}, false},
      {{"A", "#K", "v"}, false},
      {{"A", "[K", "v"}, false},
      {{"A", "K\r", "v"}, false},
      {{"A", "K ", "v"}, false},
      {{"A", "K", "line\nbreak"}, false},
  };
  for (const auto& c : cases) {
    // The row that deletes a section has no key, so the message needs a substitute.
    EXPECT_EQ(platform::isWritableProfileChange(c.change), c.writable)
        << c.change.section << " / " << c.change.key.value_or("(none)");
  }
}

// Leading blanks are skipped, one sign is allowed, and digits count up to the first other
// character, so "  12abc" is 12. The sign must touch its digits: "- 5" is 0. Numbers out of range
// stop at the nearest limit instead of wrapping: 2147483648, one too many for a 32-bit int, gives
// INT_MAX.
TEST(ProfileNumber, ReadsLikeTheRuntimeConversion) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"5", 5},           {"-100", -100},      {"+7", 7},
      {"  12abc", 12},    {"007", 7},          {"abc", 0},
      {"- 5", 0},         {"", 0},             {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::parseProfileInt(c.text), c.expected) << c.text;
}

}  // namespace
