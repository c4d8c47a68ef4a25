// The drawing the dialog manager paints its frames and controls with: filled and outlined
// rectangles, bevels, dotted focus rectangles, circles and single lines of text in the
// dialog font, all clipped to one rectangle of one surface. It draws the pixels straight
// into the surface (no device context), so that one keystroke repaints in microseconds.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gdi/text_shaping.h"
#include "platform/pixels/surface.h"
#include "platform/win16.h"

namespace platform {

// The platform's colours as surface pixels (0x00RRGGBB).
constexpr std::uint32_t kFacePixel = 0xC0C0C0;
constexpr std::uint32_t kShadowPixel = 0x808080;
constexpr std::uint32_t kHighlightPixel = 0xFFFFFF;
constexpr std::uint32_t kBlackPixel = 0x000000;
constexpr std::uint32_t kWindowPixel = 0xFFFFFF;    // edit fields and list boxes
constexpr std::uint32_t kSelectionPixel = 0x000080;  // selected text and items
constexpr std::uint32_t kCaptionPixel = 0x000080;    // the active caption bar
constexpr std::uint32_t kGreyTextPixel = 0x808080;

class Painter {
 public:
  Painter(Surface& surface, RECT clip);

  void fill(RECT r, std::uint32_t pixel);
  void frame(RECT r, std::uint32_t pixel);  // a one-pixel outline just inside r
  // Light top and left lines, dark bottom and right lines, one pixel each, inside r.
  void bevel(RECT r, std::uint32_t light, std::uint32_t dark);
  void dottedFrame(RECT r, std::uint32_t pixel = kBlackPixel);  // the focus rectangle: every other pixel
  void pixel(int x, int y, std::uint32_t pixel);
  void fillCircle(int cx2, int cy2, int radius2, std::uint32_t pixel);  // centre and radius doubled

  // One line of UTF-8 text with its top at y; returns the pen's end x. With mnemonics, a
  // "&" is not drawn and underlines the character after it ("&&" draws one "&").
  int text(int x, int y, std::string_view utf8, std::uint32_t pixel, bool mnemonics = false);
  // A line laid out by layoutLine, its left end at x and its top at y.
  void line(int x, int y, const ShapedLine& line, std::uint32_t pixel);

  RECT clip() const { return clip_; }
  Surface& surface() const { return surface_; }

 private:
  Surface& surface_;
  RECT clip_;
};

// The width of a line of text in the dialog font (mnemonic "&"s left out when asked).
int textWidth(std::string_view utf8, bool mnemonics = false);
int characterWidth(char32_t c);
// A line of characters in the dialog font as it is drawn: shaped when it needs it, so
// widths, carets and selections follow what is seen.
void layoutLine(std::u32string_view text, ShapedLine* out);

// Decoding and encoding of UTF-8 for the controls' texts.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view text);

}  // namespace platform
