// ExtTextOut as the icon uses it: the opaque box, transparent monochrome text over it,
// clipping to the context and not to the box, centring, and the record of boxed texts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;
using gdi_test::inkOf;

// No test here draws in this colour, so a pixel that still holds it was left untouched.
constexpr std::uint32_t kBackdrop = 0x123456;
// Surface pixels are 0xRRGGBB, while a COLORREF keeps red in its low byte: RGB(255, 255, 0) is
// 0x00FFFF as a COLORREF and is looked for here as 0xFFFF00.
constexpr std::uint32_t kYellow = 0xFFFF00;
// Right and bottom are exclusive: the box covers columns 4..31 and rows 4..16.
constexpr RECT kUpperBox{4, 4, 32, 17};

// Keeps the icon's font selected for a scope. Declare it after the Canvas, so that it is destroyed
// first, while the context is still open.
struct IconFont {
  HDC dc;
  HFONT font = gdi_test::createIconFont();
  // Must stay declared after font: members are initialised in declaration order, and SelectObject
  // needs the finished font.
  HGDIOBJ previous;
  explicit IconFont(HDC d) : dc(d), previous(SelectObject(d, font)) {}
  ~IconFont() {
    // The old font goes back first, because a font should not be deleted while a context has it
    // selected.
    SelectObject(dc, previous);
    DeleteObject(font);
  }
};

// The count is in bytes and comes from strlen, so text must not be null; tests of null text or odd
// counts call ExtTextOut themselves.
BOOL drawText(HDC dc, int x, int y, UINT options, const RECT* box, const char* text) {
  return ExtTextOut(dc, x, y, options, box, text, static_cast<UINT>(std::strlen(text)), nullptr);
}

TEST(TextOutput, OpaqueBoxIsFilledExactlyAndTextDrawnOverIt) {
  Canvas canvas(48, 52, kBackdrop);
  IconFont font(canvas.dc);
  SetBkColor(canvas.dc, RGB(0, 0, 0));
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  ASSERT_TRUE(drawText(canvas.dc, 8, 5, ETO_OPAQUE, &kUpperBox, "8"));
  const platform::Surface& s = canvas.surface;
  // The loops reach one pixel beyond the box on each side (columns 3 and 32, rows 3 and 17), so a
  // fill that is one too large shows up.
  for (int x = 3; x <= 32; ++x) {
    for (int y = 3; y <= 17; ++y) {
      bool inside = x >= 4 && x < 32 && y >= 4 && y < 17;
      if (inside) {
        EXPECT_TRUE(s.pixel(x, y) == 0 || s.pixel(x, y) == kYellow) << x << "," << y;
      } else {
        EXPECT_EQ(s.pixel(x, y), kBackdrop) << x << "," << y;
      }
    }
  }
  // The loop above would also accept a box with no glyph in it.
  EXPECT_GT(inkOf(s, kYellow).count, 0);
}

TEST(TextOutput, GlyphPixelsTakeOnlyTheTextColour) {
  Canvas canvas(48, 52, kBackdrop);
  IconFont font(canvas.dc);
  SetTextColor(canvas.dc, RGB(0, 255, 0));
  drawText(canvas.dc, 2, 2, 0, nullptr, "5120 71%");
  std::set<std::uint32_t> colours(canvas.surface.pixels.begin(), canvas.surface.pixels.end());
  // Equality checks two things: no blended edge shades, and no background colour painted behind
  // the glyphs when ETO_OPAQUE is absent.
  EXPECT_EQ(colours, (std::set<std::uint32_t>{kBackdrop, 0x00FF00}));
}

TEST(TextOutput, TextSpillsOutOfTheBoxButNotOutOfTheContext) {
  // A context clipped to the icon area of a larger surface, as the icon window's DC is.
  Canvas canvas(48, 52, kBackdrop, RECT{0, 0, 36, 36});
  IconFont font(canvas.dc);
  SetTextAlign(canvas.dc, TA_CENTER | TA_TOP);
  SetBkColor(canvas.dc, RGB(0, 0, 0));
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  // 8 characters, 48 pixels: wider than the box and than the context.
  drawText(canvas.dc, 18, 5, ETO_OPAQUE, &kUpperBox, "88888888");
  // Centred on 18, the 48 pixels would span columns -6..41; the context keeps only 0..35.
  gdi_test::InkBounds ink = inkOf(canvas.surface, kYellow);
  EXPECT_LT(ink.left, kUpperBox.left);
  EXPECT_GE(ink.right, kUpperBox.right);
  // Ink runs to the context's edges (up to a glyph's side bearing) and stops there.
  EXPECT_LE(ink.left, 1);
  EXPECT_GE(ink.right, 34);
  for (int y = 0; y < 52; ++y) {
    for (int x = 36; x < 48; ++x) ASSERT_EQ(canvas.surface.pixel(x, y), kBackdrop) << x << "," << y;
  }
  for (int x = 0; x < 48; ++x) {
    for (int y = 36; y < 52; ++y) ASSERT_EQ(canvas.surface.pixel(x, y), kBackdrop) << x << "," << y;
  }
}

TEST(TextOutput, ClippedOptionKeepsTextInsideTheBox) {
  Canvas canvas(48, 52, kBackdrop);
  IconFont font(canvas.dc);
  SetTextAlign(canvas.dc, TA_CENTER | TA_TOP);
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  drawText(canvas.dc, 18, 5, ETO_OPAQUE | ETO_CLIPPED, &kUpperBox, "88888888");
  gdi_test::InkBounds ink = inkOf(canvas.surface, kYellow);
  // The 6-pixel cells start at -6, 0, 6 and so on, so columns 4 and 31 fall within digits, at
  // offsets 4 and 1, and the ink can touch both box edges exactly.
  EXPECT_EQ(ink.left, kUpperBox.left);
  EXPECT_EQ(ink.right, kUpperBox.right - 1);
  EXPECT_GE(ink.top, kUpperBox.top);
  EXPECT_LT(ink.bottom, kUpperBox.bottom);
}

TEST(TextOutput, AlignmentPlacesTheCell) {
  struct Case {
    UINT align;
    const char* text;
  };
  for (const Case& c : {Case{TA_CENTER | TA_TOP, "71%"}, Case{TA_CENTER | TA_TOP, "5120"},
                        Case{TA_CENTER | TA_TOP, "100%"}, Case{TA_CENTER | TA_TOP, "0"}}) {
    // A fresh canvas for each text keeps the ink of one case out of the next measurement.
    Canvas canvas(64, 32, kBackdrop);
    IconFont font(canvas.dc);
    SetTextAlign(canvas.dc, c.align);
    SetTextColor(canvas.dc, RGB(255, 255, 0));
    drawText(canvas.dc, 30, 5, 0, nullptr, c.text);
    gdi_test::InkBounds ink = inkOf(canvas.surface, kYellow);
    // Ink balanced around x: as many columns left of 30 as from 30 on, within a pixel or two
    // of side bearing.
    int leftSpan = 30 - ink.left;
    // ink.right is inclusive, hence the + 1: ink in columns 21..38 gives spans of 9 and 9.
    int rightSpan = ink.right + 1 - 30;
    EXPECT_LE(std::abs(leftSpan - rightSpan), 2) << c.text << " " << ink.left << ".." << ink.right;
    EXPECT_GE(ink.top, 5) << c.text;  // hangs from y
    // 11 is the height createIconFont asks for, so the cell takes rows 5..15.
    EXPECT_LT(ink.bottom, 5 + 11) << c.text;
  }
  // Left/top, right and baseline anchors for one glyph.
  Canvas canvas(64, 32, kBackdrop);
  IconFont font(canvas.dc);
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  drawText(canvas.dc, 10, 5, 0, nullptr, "0");
  gdi_test::InkBounds topLeft = inkOf(canvas.surface, kYellow);
  // Wipes the first digit, whose ink would otherwise be counted again below; the same context goes
  // on drawing.
  canvas.surface.resize(64, 32, kBackdrop);
  SetTextAlign(canvas.dc, TA_RIGHT | TA_BASELINE);
  // The anchor is chosen to hit the first digit's cell again: 16 - 6 = 10 and 14 - 9 = 5.
  drawText(canvas.dc, 16, 14, 0, nullptr, "0");  // advance 6, ascent 9
  gdi_test::InkBounds rightBaseline = inkOf(canvas.surface, kYellow);
  EXPECT_EQ(rightBaseline.left, topLeft.left);
  EXPECT_EQ(rightBaseline.top, topLeft.top);
  EXPECT_EQ(rightBaseline.bottom, 13);  // the digit sits on the baseline row above y
}

TEST(TextOutput, OpaqueTextsRecordOneEntryPerBox) {
  Canvas canvas(48, 52, 0);
  IconFont font(canvas.dc);
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  SetBkColor(canvas.dc, RGB(0, 0, 0));
  const RECT lower{4, 19, 32, 32};
  drawText(canvas.dc, 18, 5, ETO_OPAQUE, &kUpperBox, "71%");
  drawText(canvas.dc, 17, 20, ETO_OPAQUE, &lower, "5120");
  drawText(canvas.dc, 18, 5, ETO_OPAQUE, &kUpperBox, "72%");
  drawText(canvas.dc, 18, 5, 0, &kUpperBox, "not opaque");  // no box, no record
  const auto& texts = canvas.surface.opaqueTexts;
  // The third draw reuses the upper box, so it replaces that entry in place and the order of the
  // boxes stays.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "72%");
  EXPECT_EQ(texts[0].textColor, RGB(255, 255, 0));
  EXPECT_EQ(texts[0].backColor, RGB(0, 0, 0));
  EXPECT_EQ(texts[1].text, "5120");
  EXPECT_EQ(texts[1].box.top, 19);
}

TEST(TextOutput, DeadOrBadInputFailsQuietly) {
  const RECT box{0, 0, 10, 10};
  EXPECT_FALSE(drawText(0, 0, 0, ETO_OPAQUE, &box, "x"));
  // A nonzero handle that belongs to no open context must be refused just as 0 is.
  EXPECT_FALSE(ExtTextOut(0x1234, 0, 0, 0, nullptr, "x", 1, nullptr));
  EXPECT_EQ(GetTextExtent(0, "x", 1), 0u);
  EXPECT_EQ(SetTextAlign(0, TA_CENTER), 0u);
  EXPECT_EQ(SetMapMode(0, MM_TEXT), 0);
  EXPECT_EQ(SelectObject(0, GetStockObject(BLACK_BRUSH)), 0);

  Canvas canvas(16, 16, kBackdrop);
  // With null text the count of 5 must not lead to a read; the call still succeeds.
  EXPECT_TRUE(ExtTextOut(canvas.dc, 0, 0, 0, nullptr, nullptr, 5, nullptr));
  EXPECT_TRUE(drawText(canvas.dc, 1 << 30, -(1 << 30), 0, nullptr, "far away"));
  // Right and bottom lie before left and top; such a box is no error.
  const RECT inverted{12, 12, 2, 2};
  EXPECT_TRUE(drawText(canvas.dc, 0, 0, ETO_OPAQUE, &inverted, ""));
  const RECT huge{-100000, -100000, 100000, 100000};
  SetBkColor(canvas.dc, RGB(1, 2, 3));
  EXPECT_TRUE(drawText(canvas.dc, 0, 0, ETO_OPAQUE, &huge, ""));
  // The last pixel of the surface shows that the huge box was cut to the surface and still filled
  // it to the corner.
  EXPECT_EQ(canvas.surface.pixel(15, 15), 0x010203u);
  // A negative count measures as empty text.
  EXPECT_EQ(GetTextExtent(canvas.dc, "abc", -1), GetTextExtent(canvas.dc, "", 0));
  // UTF-8 and stray high bytes both draw without reading past the count.
  const char bytes[] = {'\xC3', '\xA9', '\xFF', '\xE2', '\x82'};
  // The count ends inside a three-byte sequence (E2 82), and the array has no terminator to stop a
  // decoder that reads on.
  EXPECT_TRUE(ExtTextOut(canvas.dc, 0, 0, 0, nullptr, bytes, sizeof bytes, nullptr));
}

TEST(TextOutput, ContextStateReturnsWhatItReplaces) {
  Canvas canvas(8, 8);
  // The first call to each setter reveals the default of a new context: black text, white
  // background, left and top alignment.
  EXPECT_EQ(SetTextColor(canvas.dc, RGB(255, 255, 0)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(canvas.dc, RGB(0, 255, 0)), RGB(255, 255, 0));
  EXPECT_EQ(SetBkColor(canvas.dc, RGB(0, 0, 0)), RGB(255, 255, 255));
  EXPECT_EQ(SetTextAlign(canvas.dc, TA_CENTER | TA_TOP), TA_LEFT | TA_TOP);
  // TA_LEFT and TA_TOP are both 0, so TA_LEFT alone restores the default.
  EXPECT_EQ(SetTextAlign(canvas.dc, TA_LEFT), TA_CENTER | TA_TOP);
  EXPECT_EQ(SetMapMode(canvas.dc, MM_TEXT), MM_TEXT);
  // An unknown mode returns 0, which is distinct from MM_TEXT.
  EXPECT_EQ(SetMapMode(canvas.dc, 99), 0);
}

}  // namespace
