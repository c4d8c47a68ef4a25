// Font matching and metrics: the icon's "ARIAL" at height 11 must come out as the 11-pixel
// cell the icon figures were laid out for, with whole-pixel hinted advances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi_test_support.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/gdi_objects.h"

namespace {

// strncpy copies at most one byte less than the array holds, so an overlong face is cut and the
// last byte keeps the value a default-built FontRequest gives it. That byte has to be zero for the
// name to end.
platform::FontRequest request(int height, int weight, bool italic, const char* face) {
  platform::FontRequest r;
  r.height = height;
  r.weight = weight;
  r.italic = italic;
  std::strncpy(r.face, face, sizeof r.face - 1);
  return r;
}

// Either family passes because Liberation Sans has the same advances as Arial, so the pixel
// figures expected further down hold with whichever of the two is installed.
TEST(Font, ArialResolvesToArialOrItsMetricTwin) {
  const platform::RealizedFont* font = platform::fontOf(gdi_test::createIconFont());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->family() == "Arial" || font->family() == "Liberation Sans") << font->family();
  EXPECT_NE(font->file().find(".ttf"), std::string::npos) << font->file();
}

TEST(Font, PositiveHeightIsTheCellAndNegativeHeightTheEm) {
  // The same number with opposite signs gives two sizes. 11 * 2048 / 2288 is 9.85, so a cell of 11
  // takes an em of 10. With -11 the em itself is 11, and its cell comes to about 12.3 pixels
  // before rounding, hence more than 11.
  const platform::RealizedFont* cell = platform::realizeFont(request(11, 400, false, "ARIAL"));
  const platform::RealizedFont* em = platform::realizeFont(request(-11, 400, false, "ARIAL"));
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(em, nullptr);
  EXPECT_EQ(cell->cellHeight(), 11);
  EXPECT_EQ(cell->pixelsPerEm(), 10);  // 11 * 2048 / (1854 + 434) rounded
  EXPECT_EQ(em->pixelsPerEm(), 11);
  EXPECT_GT(em->cellHeight(), 11);
}

TEST(Font, WeightAndItalicPickTheFamilyMembers) {
  const platform::RealizedFont* bold = platform::realizeFont(request(11, FW_BOLD, false, "ARIAL"));
  const platform::RealizedFont* italic = platform::realizeFont(request(11, FW_NORMAL, true, "ARIAL"));
  const platform::RealizedFont* regular = platform::realizeFont(request(11, FW_NORMAL, false, "ARIAL"));
  ASSERT_TRUE(bold && italic && regular);
  // Comparing files as well as names shows that a separate bold or italic face was found, and not
  // the regular one handed back for all three requests.
  EXPECT_NE(bold->file(), regular->file());
  EXPECT_NE(italic->file(), regular->file());
  EXPECT_NE(bold->file().find("Bold"), std::string::npos) << bold->file();
  EXPECT_NE(italic->file().find("Italic"), std::string::npos) << italic->file();
}

TEST(Font, OddRequestsStillGiveAUsableFont) {
  // Zero, huge and negative heights, weights outside the usual range and an unknown face must each
  // end in some font. Height 1 is the tight case for the em: 2048 / 2288 is 0.9, which must not
  // drop to 0.
  for (const platform::FontRequest& r :
       {request(0, 0, false, ""), request(30000, 1000, true, "no such face at all"),
        request(-30000, -5, false, "ARIAL"), request(1, 400, false, "ARIAL")}) {
    const platform::RealizedFont* font = platform::realizeFont(r);
    ASSERT_NE(font, nullptr) << r.height << " " << r.face;
    EXPECT_GT(font->pixelsPerEm(), 0);
    EXPECT_GE(font->glyph('A').advance, 0);
  }
  // A face name longer than the 31 bytes a request keeps is cut, not overrun.
  std::string longName(200, 'x');
  HFONT font = CreateFont(11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, longName.c_str());
  EXPECT_NE(font, 0);
  EXPECT_TRUE(DeleteObject(font));
}

// The icon figures: every digit has the same 6-pixel advance and "%" 9, so a figure's
// width is the sum of its glyph advances. (At an 11-pixel em, not an 11-pixel cell, "%"
// would be 10 and "71%" 22.)
TEST(Font, IconFigureExtentsAtHeight11) {
  gdi_test::Canvas canvas(48, 52);
  HFONT font = gdi_test::createIconFont();
  SelectObject(canvas.dc, font);
  const platform::RealizedFont* realized = platform::fontOf(font);
  ASSERT_NE(realized, nullptr);
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_EQ(realized->glyph(static_cast<unsigned char>(digit)).advance, 6) << digit;
  }
  EXPECT_EQ(realized->glyph('%').advance, 9);
  struct Case {
    const char* text;
    int width;
  };
  // Summing the advances gives the widths: "5120" is 4 * 6 = 24, "71%" is 6 + 6 + 9 = 21 and
  // "100%" is 3 * 6 + 9 = 27. Empty text has no width but still reports the full cell height of
  // 11.
  for (const Case& c : {Case{"5120", 24}, Case{"71%", 21}, Case{"100%", 27}, Case{"", 0}}) {
    DWORD extent = GetTextExtent(canvas.dc, c.text, static_cast<int>(std::strlen(c.text)));
    // The extent packs two numbers into one DWORD, the width in the low 16 bits and the height in
    // the high 16.
    EXPECT_EQ(extent & 0xFFFF, static_cast<DWORD>(c.width)) << c.text;
    EXPECT_EQ(extent >> 16, 11u) << c.text;
  }
  // The system font goes back in first, so the icon font is no longer selected when it is deleted.
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Font, GlyphsAreMonochrome) {
  const platform::RealizedFont* font = platform::realizeFont(request(11, 400, false, "ARIAL"));
  ASSERT_NE(font, nullptr);
  const platform::Glyph& glyph = font->glyph('8');
  ASSERT_NE(glyph.ink, nullptr);
  int inked = 0;
  // Ink holds one byte per pixel, 0 or 1, in width * height bytes without row padding, so the sum
  // is the number of inked pixels. An antialiased glyph would fail on its first grey value, a
  // blank one on the count below.
  for (int i = 0; i < glyph.width * glyph.height; ++i) {
    ASSERT_LE(glyph.ink[i], 1);
    inked += glyph.ink[i];
  }
  EXPECT_GT(inked, 10);
  EXPECT_LE(glyph.top, font->ascent());
}

}  // namespace
