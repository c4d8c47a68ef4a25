// The message box wraps its text: at blanks, a word too long between whole characters,
// never wider than five eighths of the work area (frame included) nor taller than it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/dialog/message_box_face.h"
#include "platform/gdi/text_decoding.h"

namespace {

// One pixel per character: the table reads as columns of text.
int characters(std::string_view text) {
  int n = 0;
  for (int i = 0, count = static_cast<int>(text.size()); i < count; ++n) platform::nextCharacter(text.data(), count, &i);
  return n;
}

struct WrapCase {
  const char* text;
  int width;
  std::vector<std::string> lines;
};

TEST(MessageBoxWrap, BreaksAtBlanksAndLongWordsBetweenCharacters) {
  const WrapCase cases[] = {
      {"short", 10, {"short"}},
      {"bring the blue folder", 10, {"bring the", "blue", "folder"}},
      {"bring the blue folder", 9, {"bring the", "blue", "folder"}},
      {"bring the blue folder", 8, {"bring", "the blue", "folder"}},
      {"two  blanks kept inside", 11, {"two  blanks", "kept inside"}},
      {"gap        at the break", 6, {"gap", "at the", "break"}},
      {"  indented first line", 11, {"  indented", "first line"}},
      {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
      {"to averyveryverylongword here", 8, {"to", "averyver", "yverylon", "gword", "here"}},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 3, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
      {"q\xCC\x81q\xCC\x81q\xCC\x81", 5, {"q\xCC\x81q\xCC\x81", "q\xCC\x81"}},  // a mark stays with its letter
      {"line one\nline two", 20, {"line one", "line two"}},
      {"crlf\r\n\r\nafter empty", 20, {"crlf", "", "after empty"}},
      {"", 10, {""}},
      {"x", 0, {"x"}},  // a line narrower than one character still shows each character
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.width));
    EXPECT_EQ(platform::wrapText(c.text, c.width, characters), c.lines);
  }
}

struct BoxCase {
  const char* what;
  std::string text;
  RECT area;
};

TEST(MessageBoxWrap, TheBoxStaysWithinFiveEighthsOfTheWorkAreaAndInsideIt) {
  const std::string reminder =
      "Call the dentist back before noon, then bring the blue folder with the contracts to "
      "Anna's office on the third floor";
  const std::string unbroken(400, 'W');
  std::string many;
  for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
  const BoxCase cases[] = {
      {"reminder on 1024 x 768", reminder, RECT{0, 0, 1024, 768}},
      {"reminder in a work area beside a panel", reminder, RECT{0, 30, 800, 600}},
      {"one long word", unbroken, RECT{0, 0, 1024, 768}},
      {"more lines than the height holds", many, RECT{0, 0, 1024, 768}},
      {"a tiny screen", reminder, RECT{0, 0, 320, 240}},
  };
  RECT insets = platform::dialogFrameInsets(WS_CAPTION);
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MessageBoxFace face = platform::layoutMessageBox(c.text, MB_OK | MB_ICONINFORMATION, c.area);
    int areaWidth = c.area.right - c.area.left;
    int areaHeight = c.area.bottom - c.area.top;
    int outerWidth = face.width + insets.left + insets.right;
    int outerHeight = face.height + insets.top + insets.bottom;
    EXPECT_LE(outerWidth, std::max(areaWidth * 5 / 8, std::min(280 + insets.left + insets.right, areaWidth)));
    EXPECT_LE(outerWidth, areaWidth);
    EXPECT_LE(outerHeight, areaHeight);
    EXPECT_GT(face.lines.size(), 1u);
    int textRight = face.iconRect.right + 16;
    for (const std::string& line : face.lines) EXPECT_LE(textRight + platform::textWidth(line), face.width) << line;
    EXPECT_LE(face.button.bottom, face.height);
  }
  // Nothing is lost but what the height cannot hold, and that is marked.
  platform::MessageBoxFace reminderFace = platform::layoutMessageBox(reminder, MB_OK, RECT{0, 0, 1024, 768});
  std::string joined;
  for (const std::string& line : reminderFace.lines) joined += (joined.empty() ? "" : " ") + line;
  EXPECT_EQ(joined, reminder);
  platform::MessageBoxFace manyFace = platform::layoutMessageBox(many, MB_OK, RECT{0, 0, 1024, 768});
  EXPECT_NE(manyFace.lines.back().find("\xE2\x80\xA6"), std::string::npos) << manyFace.lines.back();
  // A short text keeps its one line and the box its usual size.
  platform::MessageBoxFace shortFace = platform::layoutMessageBox("File not found.", MB_OK, RECT{0, 0, 1024, 768});
  EXPECT_EQ(shortFace.lines, std::vector<std::string>{"File not found."});
  EXPECT_EQ(shortFace.width, 280);
}

}  // namespace
