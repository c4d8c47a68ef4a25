// Stock objects, font handles and SelectObject's bookkeeping.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gdi_test_support.h"
#include "platform/gdi/gdi_objects.h"

namespace {

TEST(GdiObjects, StockBrushesHaveTheirColoursAndSurviveDeletion) {
  struct Case {
    int which;
    std::uint32_t pixel;
  };
  // All five colours are greys, with equal red, green and blue, so these cases say nothing about
  // the channel order of a pixel.
  for (const Case& c : {Case{WHITE_BRUSH, 0xFFFFFF}, Case{LTGRAY_BRUSH, 0xC0C0C0},
                        Case{GRAY_BRUSH, 0x808080}, Case{DKGRAY_BRUSH, 0x404040},
                        Case{BLACK_BRUSH, 0x000000}}) {
    HGDIOBJ brush = GetStockObject(c.which);
    ASSERT_NE(brush, 0) << c.which;
    EXPECT_EQ(GetStockObject(c.which), brush);
    // Deleting a stock brush reports success but must leave it usable, which is why its colour is
    // read only afterwards.
    EXPECT_TRUE(DeleteObject(brush));
    // No case expects this starting value, so a call that succeeds without writing the pixel is
    // caught.
    std::uint32_t pixel = 0x123456;
    ASSERT_TRUE(platform::brushPixel(brush, &pixel)) << c.which;
    EXPECT_EQ(pixel, c.pixel) << c.which;
  }
  // The null brush has no colour to give: the answer is false, and the null pointer must not be
  // written through.
  EXPECT_FALSE(platform::brushPixel(GetStockObject(NULL_BRUSH), nullptr));
  EXPECT_NE(GetStockObject(SYSTEM_FONT), 0);
  EXPECT_EQ(GetStockObject(-1), 0);
  EXPECT_EQ(GetStockObject(1000), 0);
  EXPECT_FALSE(DeleteObject(0));
  EXPECT_FALSE(DeleteObject(0x7777));
}

TEST(GdiObjects, SelectObjectReturnsThePreviousObjectOfThatKind) {
  gdi_test::Canvas canvas(8, 8);
  HFONT font = gdi_test::createIconFont();
  ASSERT_NE(font, 0);
  HGDIOBJ systemFont = SelectObject(canvas.dc, font);
  EXPECT_EQ(systemFont, GetStockObject(SYSTEM_FONT));
  // A brush does not displace the font.
  SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
  // Getting the font back here proves that the brush went into a slot of its own. Two lines down,
  // the system font coming back proves that the failed selection of 0x7777 left the context as it
  // was.
  EXPECT_EQ(SelectObject(canvas.dc, systemFont), font);
  EXPECT_EQ(SelectObject(canvas.dc, 0x7777), 0);  // not an object: nothing changes
  EXPECT_EQ(SelectObject(canvas.dc, font), systemFont);
  // Deleting the selected font leaves the context drawing in the system font.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
  // The icon font's cell is 11 pixels high, so a taller extent shows that the deleted font is no
  // longer the one in use.
  EXPECT_GT(GetTextExtent(canvas.dc, "x", 1) >> 16, 11u);
}

TEST(GdiObjects, FontHandlesAreFreedAndTheTableSurvivesExhaustion) {
  std::vector<HFONT> fonts;
  // The bound keeps the test finite: a table that never filled up would reach 2000 and fail the
  // check below.
  for (int i = 0; i < 2000; ++i) {
    HFONT font = gdi_test::createIconFont();
    if (font == 0) break;
    fonts.push_back(font);
  }
  ASSERT_FALSE(fonts.empty());
  EXPECT_LT(fonts.size(), 2000u) << "the fixed table runs out and then answers 0";
  std::set<HFONT> distinct(fonts.begin(), fonts.end());
  EXPECT_EQ(distinct.size(), fonts.size());
  for (HFONT font : fonts) {
    // These two values must not be handed out as font handles, even when the table is full.
    EXPECT_NE(font, 0xFFFF);
    EXPECT_NE(font, 0xFFFE);
    EXPECT_TRUE(DeleteObject(font));
  }
  // With every handle deleted, a full table must have room again.
  HFONT again = gdi_test::createIconFont();
  EXPECT_NE(again, 0);
  DeleteObject(again);
}

TEST(GdiObjects, ContextsAreLimitedAndReleased) {
  platform::Surface surface;
  surface.resize(4, 4);
  std::vector<HDC> dcs;
  for (int i = 0; i < 500; ++i) {
    HDC dc = platform::openSurfaceDC(surface, RECT{0, 0, 4, 4});
    if (dc == 0) break;
    dcs.push_back(dc);
  }
  EXPECT_LT(dcs.size(), 500u);
  // Closing each context frees its place, so the open that follows succeeds although the limit had
  // been reached.
  for (HDC dc : dcs) platform::closeSurfaceDC(dc);
  HDC dc = platform::openSurfaceDC(surface, RECT{0, 0, 4, 4});
  EXPECT_NE(dc, 0);
  EXPECT_EQ(ReleaseDC(0, dc), 1);
  // The first release already closed the context, so a second one finds nothing and answers 0.
  EXPECT_EQ(ReleaseDC(0, dc), 0);
  EXPECT_EQ(GetWindowDC(0), 0);
}

}  // namespace
