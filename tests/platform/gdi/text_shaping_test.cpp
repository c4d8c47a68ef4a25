// Text beyond the dialog face: Hebrew and Arabic from the face fontconfig names for them,
// in right-to-left order and (Arabic) joined; an emoji from an emoji face; a combining
// mark drawn with its letter in one face. Latin keeps its simple layout, advance for
// advance. The fonts come from tools/setup-deps.sh (fonts-dejavu-core, fonts-symbola).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi_test_support.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/fontconfig_library.h"
#include "platform/gdi/text_decoding.h"
#include "platform/gdi/text_shaping.h"

namespace {

using platform::ShapedLine;

const platform::RealizedFont& dialogFace() {
  const platform::RealizedFont* font = platform::dialogFont();
  if (font == nullptr) ADD_FAILURE() << "no dialog font: install fonts-liberation (tools/setup-deps.sh)";
  return *font;
}

ShapedLine shaped(const std::string& utf8) {
  ShapedLine line;
  platform::shapeLine(dialogFace(), utf8.data(), static_cast<int>(utf8.size()), &line);
  return line;
}

std::string fileName(const platform::RealizedFont* font) {
  const std::string& file = font->file();
  return file.substr(file.rfind('/') + 1);
}

struct ScriptCase {
  const char* what;
  const char* text;
  const char* faceFile;  // the file every glyph must come from
  bool rightToLeft;
};

TEST(TextShaping, EachScriptComesFromAFaceThatHasItInItsOwnDirection) {
  const ScriptCase cases[] = {
      {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", "DejaVuSans-Bold.ttf", true},
      {"Arabic", "\u0633\u0644\u0627\u0645", "DejaVuSans-Bold.ttf", true},
      {"emoji (a fox)", "\U0001F98A", "Symbola", false},
      {"q with a combining acute (no precomposed form)", "q\u0301", "DejaVuSans-Bold.ttf", false},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShapedLine line = shaped(c.text);
    ASSERT_FALSE(line.glyphs.empty());
    for (const platform::PlacedGlyph& g : line.glyphs) {
      EXPECT_NE(g.index, 0u) << "the missing-glyph box was drawn";
      EXPECT_NE(fileName(g.font).find(c.faceFile), std::string::npos) << g.font->file();
      EXPECT_NE(g.font->glyphAt(g.index).ink, nullptr) << "an empty glyph";
    }
    EXPECT_GT(line.width, 0);
    for (std::size_t i = 0; i + 1 < line.glyphs.size(); ++i) EXPECT_LE(line.glyphs[i].x, line.glyphs[i + 1].x);
    std::size_t n = line.characters.size();
    EXPECT_EQ(n, platform::decodeUtf8(c.text).size());
    if (c.rightToLeft) {
      // The first character is at the right end, the caret before it too.
      EXPECT_GT(line.characters.front().left, line.characters.back().left);
      EXPECT_EQ(line.caretX(0), line.width);
      EXPECT_EQ(line.caretX(static_cast<int>(n)), 0);
    } else {
      EXPECT_EQ(line.caretX(0), 0);
      EXPECT_EQ(line.caretX(static_cast<int>(n)), line.width);
    }
  }
}

TEST(TextShaping, ArabicLettersJoinAndTheMarkSitsOnItsLetter) {
  // Seen joined, the first letter of "سلام" takes its initial form: another glyph than
  // the letter alone.
  ShapedLine word = shaped("\u0633\u0644\u0627\u0645");
  ShapedLine alone = shaped("\u0633");
  ASSERT_EQ(alone.glyphs.size(), 1u);
  ASSERT_GE(word.glyphs.size(), 3u);
  EXPECT_NE(word.glyphs.back().index, alone.glyphs[0].index) << "the rightmost letter was not joined";

  ShapedLine accented = shaped("q\u0301");
  ShapedLine plainE = shaped("q");
  ASSERT_EQ(accented.glyphs.size(), 2u);
  EXPECT_GT(accented.glyphs[1].x + accented.glyphs[1].font->glyphAt(accented.glyphs[1].index).left,
            accented.glyphs[0].x - 1)
      << "the accent is left of its letter";
  EXPECT_LT(accented.glyphs[1].x, accented.width) << "the accent is past its letter";
  EXPECT_LE(accented.width, plainE.width + 2) << "the mark took room of its own";
}

TEST(TextShaping, MixedLineKeepsLatinInPlaceAndTurnsTheHebrewAround) {
  ShapedLine line = shaped("ab \u05D0\u05D1 cd");
  ASSERT_EQ(line.characters.size(), 8u);
  const auto& box = line.characters;
  EXPECT_EQ(box[0].left, 0);
  EXPECT_LT(box[1].left, box[3].left);
  EXPECT_GT(box[3].left, box[4].left) << "alef must stand right of bet";
  EXPECT_LT(box[4].right, box[7].left);
  EXPECT_EQ(box[7].right, line.width);
  EXPECT_FALSE(box[0].rightToLeft);
  EXPECT_TRUE(box[3].rightToLeft);
  // A click at alef's right edge, where reading it starts, puts the caret before it.
  EXPECT_EQ(line.boundaryAt(box[3].right), 3);
  EXPECT_EQ(line.boundaryAt(line.width + 50), 8);
}

TEST(TextShaping, LatinKeepsItsSimpleLayoutAndDrawsNoFallback) {
  const platform::RealizedFont& font = dialogFace();
  for (const char* text : {"Alarm at 12:30 - Caf\xC3\xA9 \xC2\xBB", "Reminder", "Settings... 99%", ""}) {
    SCOPED_TRACE(text);
    int count = static_cast<int>(std::strlen(text));
    EXPECT_TRUE(platform::drawnAsIs(font, text, count));
    ShapedLine line = shaped(text);
    int pen = 0;
    for (int i = 0; i < count;) {
      char32_t c = platform::nextCharacter(text, count, &i);
      pen += font.glyph(c).advance;
    }
    EXPECT_EQ(line.width, pen);
    for (const platform::PlacedGlyph& g : line.glyphs) EXPECT_EQ(g.font, &font);
  }
  EXPECT_FALSE(platform::drawnAsIs(font, "\u05D0", 2));
  EXPECT_FALSE(platform::drawnAsIs(font, "e\xCC\x81", 3));  // e + combining acute
}

TEST(TextShaping, AFallbackOnceFoundAsksFontconfigNoMore) {
  const platform::RealizedFont& font = dialogFace();
  shaped("\u05E9");  // Hebrew found once (here or by an earlier test)
  int loads = platform::fontconfigLoads();
  // Other Hebrew letters come from the face already open; known ones from memory.
  ShapedLine line = shaped("\u05E7\u05E8\u05E9\u05EA \u05E9");
  EXPECT_EQ(platform::fontconfigLoads(), loads);
  EXPECT_NE(fileName(line.glyphs[0].font).find("DejaVu"), std::string::npos);
  // A character no face has is asked once, then known to be missing.
  const char32_t unassigned = 0x10FFFD;  // a private-use code point no font here has
  EXPECT_EQ(font.fallbackFor(unassigned), nullptr);
  loads = platform::fontconfigLoads();
  EXPECT_EQ(font.fallbackFor(unassigned), nullptr);
  EXPECT_EQ(platform::fontconfigLoads(), loads);
}

TEST(TextShaping, ExtentAndDrawingFollowTheShapedLine) {
  gdi_test::Canvas canvas(200, 30, 0xFFFFFF);
  HGDIOBJ old = SelectObject(canvas.dc, platform::dialogFontHandle());
  SetTextColor(canvas.dc, RGB(0, 0, 0));
  const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD";
  DWORD extent = GetTextExtent(canvas.dc, hebrew.c_str(), static_cast<int>(hebrew.size()));
  EXPECT_EQ(static_cast<int>(LOWORD(extent)), shaped(hebrew).width);
  ExtTextOut(canvas.dc, 10, 5, 0, nullptr, hebrew.c_str(), static_cast<UINT>(hebrew.size()), nullptr);
  gdi_test::InkBounds ink = gdi_test::inkOf(canvas.surface, 0x000000);
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + LOWORD(extent));
  SelectObject(canvas.dc, old);
}

}  // namespace
