#include "platform/dialog/dialog_font.h"

#include <algorithm>

#include "platform/gdi/gdi_objects.h"

namespace platform {
namespace {

constexpr int kEmPixels = 12;
constexpr int kLineHeight = 16;

struct DialogFont {
  HFONT handle = 0;
  const RealizedFont* font = nullptr;
  DialogFontMetrics metrics;
};

const DialogFont& theFont() {
  static const DialogFont font = [] {
    DialogFont f;
    f.handle = CreateFont(-kEmPixels, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                          CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Liberation Sans");
    f.font = fontOf(f.handle);
    f.metrics.lineHeight = kLineHeight;
    if (f.font != nullptr) {
      int total = 0;
      for (char32_t c = 'A'; c <= 'Z'; ++c) total += f.font->glyph(c).advance;
      for (char32_t c = 'a'; c <= 'z'; ++c) total += f.font->glyph(c).advance;
      f.metrics.averageWidth = std::max(1, (total + 26) / 52);
      // The classic base width is one pixel above our face's average; a wider face keeps
      // that margin.
      f.metrics.baseWidth = std::max(8, f.metrics.averageWidth + 1);
      // The ink is centred in the line: leading split above and below.
      int cell = f.font->cellHeight();
      f.metrics.ascent = f.font->ascent() + std::max(0, (kLineHeight - cell) / 2);
    }
    return f;
  }();
  return font;
}

}  // namespace

HFONT dialogFontHandle() { return theFont().handle; }
const RealizedFont* dialogFont() { return theFont().font; }
const DialogFontMetrics& dialogFontMetrics() { return theFont().metrics; }

// Rounded to the nearest pixel, as the classic conversion does (37 units at 7 pixels
// a character would be 65 pixels, not 64).
int dialogUnitsToPixelsX(int units) {
  int product = units * dialogFontMetrics().baseWidth;
  return product >= 0 ? (product + 2) / 4 : -((-product + 2) / 4);
}
int dialogUnitsToPixelsY(int units) {
  int product = units * dialogFontMetrics().lineHeight;
  return product >= 0 ? (product + 4) / 8 : -((-product + 4) / 8);
}

}  // namespace platform
