/*
 * Paints rectangles, circles and lines of text into a surface, and converts between UTF-8 and
 * UTF-32. The rectangle and circle shapes all end in Painter::fill or Painter::pixel, which clip
 * in logical coordinates and only then convert to device pixels; glyph drawing is handed the same
 * clip. Text takes one of two paths, chosen by drawnAsIs: glyph by glyph with plain advances, or
 * shaped as a whole line. Painter::text and textWidth must make the same choice and treat "&"
 * alike, or centred labels and focus rectangles would not fit what is drawn. Without a dialog font
 * nothing is written and widths are zero.
 */
#include "platform/dialog/control_drawing.h"

#include <algorithm>

#include "platform/dialog/dialog_font.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/glyph_drawing.h"
#include "platform/gdi/text_decoding.h"

namespace platform {

// The clip is cut to the surface here once, so the drawing methods need no bounds checks of their
// own. The surface is held by reference and must outlive the painter.
Painter::Painter(Surface& surface, RECT clip)
    : surface_(surface), clip_(intersectRects(clip, RECT{0, 0, surface.width, surface.height})) {}

void Painter::fill(RECT r, std::uint32_t p) {
  surface_.fillDevice(surface_.toDevice(intersectRects(r, clip_)), p);
}

void Painter::frame(RECT r, std::uint32_t p) {
  // An empty rectangle has to stop here: with left and right both 5, the right line would still be
  // drawn in column 4, outside the rectangle.
  if (r.right <= r.left || r.bottom <= r.top) return;
  fill(RECT{r.left, r.top, r.right, r.top + 1}, p);
  fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, p);
  fill(RECT{r.left, r.top, r.left + 1, r.bottom}, p);
  fill(RECT{r.right - 1, r.top, r.right, r.bottom}, p);
}

// The light lines stop one pixel short, so the top right and bottom left corners belong to the
// dark lines.
void Painter::bevel(RECT r, std::uint32_t light, std::uint32_t dark) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  fill(RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
  fill(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
  fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
  fill(RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

void Painter::pixel(int x, int y, std::uint32_t p) {
  if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom) {
    surface_.fillDevice(surface_.toDevice(RECT{x, y, x + 1, y + 1}), p);
  }
}

void Painter::dottedFrame(RECT r, std::uint32_t p) {
  for (int x = r.left; x < r.right; x += 2) {
    pixel(x, r.top, p);
    pixel(x, r.bottom - 1, p);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    pixel(r.left, y, p);
    pixel(r.right - 1, y, p);
  }
}

// Doubling lets a centre lie on a pixel or between two. With cx2 = 13 and radius2 = 5, pixel 4 in
// the middle row has dx = -4 and 16 <= 25, so it is drawn, while pixel 3 has dx = -6 and is not;
// the dot covers 4 to 8. The extra 1 in r only widens the box that is searched.
void Painter::fillCircle(int cx2, int cy2, int radius2, std::uint32_t p) {
  // Pixel (x, y) covers its centre (2x+1, 2y+1) in doubled coordinates.
  int r = radius2 / 2 + 1;
  for (int y = (cy2 / 2) - r; y <= (cy2 / 2) + r; ++y) {
    for (int x = (cx2 / 2) - r; x <= (cx2 / 2) + r; ++x) {
      int dx = 2 * x + 1 - cx2;
      int dy = 2 * y + 1 - cy2;
      if (dx * dx + dy * dy <= radius2 * radius2) pixel(x, y, p);
    }
  }
}

namespace {

// The characters of a label with its mnemonic marks taken out; *underlined is the one a
// mark underlines (-1: none).
std::u32string withoutMarks(std::string_view utf8, bool mnemonics, int* underlined) {
  // "&File" gives "File" with index 0, and "A&&B" gives "A&B" with -1. A single "&" at the very
  // end disappears and underlines nothing.
  std::u32string out;
  *underlined = -1;
  const char* bytes = utf8.data();
  int count = static_cast<int>(utf8.size());
  bool marked = false;
  for (int i = 0; i < count;) {
    char32_t c = nextCharacter(bytes, count, &i);
    if (mnemonics && c == '&' && !marked) {
      if (i < count && bytes[i] == '&') {
        ++i;
      } else {
        marked = true;
        continue;
      }
    }
    // The index counts characters of the stripped text, since that is what gets shaped and what
    // the character boxes are looked up by. Only the first marked character is kept.
    if (marked && *underlined < 0) *underlined = static_cast<int>(out.size());
    marked = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace

void layoutLine(std::u32string_view text, ShapedLine* out) {
  const RealizedFont* font = dialogFont();
  if (font == nullptr) {
    *out = ShapedLine{};
    // Without a font there is still one box for each character, so a caller can index the boxes by
    // character position.
    out->characters.assign(text.size(), CharacterBox{});
    return;
  }
  shapeLine(*font, text, out);
}

void Painter::line(int x, int y, const ShapedLine& shaped, std::uint32_t p) {
  if (dialogFont() == nullptr) return;
  drawShapedLine(surface_, clip_, shaped, x, y + dialogFontMetrics().ascent, p);
}

int Painter::text(int x, int y, std::string_view utf8, std::uint32_t p, bool mnemonics) {
  const RealizedFont* font = dialogFont();
  if (font == nullptr) return x;
  // Callers give the top of the line, while glyphs are placed on the baseline, one ascent lower.
  int baseline = y + dialogFontMetrics().ascent;
  if (!drawnAsIs(*font, utf8.data(), static_cast<int>(utf8.size()))) {
    int underlined = -1;
    ShapedLine shaped;
    shapeLine(*font, withoutMarks(utf8, mnemonics, &underlined), &shaped);
    drawShapedLine(surface_, clip_, shaped, x, baseline, p);
    if (underlined >= 0) {
      // In a shaped line a character's place cannot be had by adding up advances, so the underline
      // takes its edges from the character's box.
      const CharacterBox& box = shaped.characters[static_cast<std::size_t>(underlined)];
      fill(RECT{x + box.left, baseline + 2, x + box.right, baseline + 3}, p);
    }
    return x + shaped.width;
  }
  // The ink comes from the font at the surface's scale, but the pen moves by the unscaled font's
  // advances. Positions therefore agree with textWidth at any scale.
  const RealizedFont& ink = font->atScale(surface_.scale);
  int pen = x;
  bool underlineNext = false;
  const char* bytes = utf8.data();
  int count = static_cast<int>(utf8.size());
  for (int i = 0; i < count;) {
    char32_t c = nextCharacter(bytes, count, &i);
    if (mnemonics && c == '&' && !underlineNext) {
      if (i < count && bytes[i] == '&') {
        ++i;  // "&&" is one "&"
      } else {
        underlineNext = true;
        continue;
      }
    }
    const Glyph& g = font->glyph(c);
    drawGlyph(surface_, clip_, inkGlyph(*font, ink, g, c), pen, baseline, p);
    if (underlineNext) {
      fill(RECT{pen, baseline + 2, pen + g.advance, baseline + 3}, p);
      underlineNext = false;
    }
    pen += g.advance;
  }
  return pen;
}

int characterWidth(char32_t c) {
  const RealizedFont* font = dialogFont();
  return font == nullptr ? 0 : font->glyph(c).advance;
}

// Follows the same two paths as Painter::text. A missing font falls through to the plain loop,
// where each character counts as 0.
int textWidth(std::string_view utf8, bool mnemonics) {
  const RealizedFont* font = dialogFont();
  if (font != nullptr && !drawnAsIs(*font, utf8.data(), static_cast<int>(utf8.size()))) {
    int underlined = -1;
    ShapedLine shaped;
    shapeLine(*font, withoutMarks(utf8, mnemonics, &underlined), &shaped);
    return shaped.width;
  }
  int width = 0;
  const char* bytes = utf8.data();
  int count = static_cast<int>(utf8.size());
  bool skipped = false;
  for (int i = 0; i < count;) {
    char32_t c = nextCharacter(bytes, count, &i);
    if (mnemonics && c == '&' && !skipped) {
      if (i < count && bytes[i] == '&') {
        ++i;
      } else {
        skipped = true;
        continue;
      }
    }
    skipped = false;
    width += characterWidth(c);
  }
  return width;
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  // UTF-8 never holds more characters than bytes, so the space reserved above is enough.
  out.reserve(utf8.size());
  int count = static_cast<int>(utf8.size());
  for (int i = 0; i < count;) out.push_back(nextCharacter(utf8.data(), count, &i));
  return out;
}

// The lead byte carries the top bits and each following byte six more. U+20AC is below 0x10000 and
// becomes E2 82 AC: 2 from the top four bits, then 02 and 2C.
std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform
