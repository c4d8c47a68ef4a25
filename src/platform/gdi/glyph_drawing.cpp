/*
 * Writes glyph ink onto a surface in one solid colour, without blending. drawShapedLine fetches
 * each glyph rendered at the surface's scale and passes it to drawGlyph, which turns logical
 * positions into device pixels, clips, marks the area drawn and then writes the pixels.
 */
#include "platform/gdi/glyph_drawing.h"

#include <algorithm>
#include <bit>

namespace platform {

void drawGlyph(Surface& surface, const RECT& clip, const Glyph& glyph, int penX, int baseline,
               std::uint32_t pixel) {
  if (glyph.ink == nullptr) return;
  RECT device = surface.toDevice(clip);
  // Only the pen is scaled, as the glyph's offsets are already device pixels: at scale 2, penX 10
  // and glyph.left 1 give 21.
  int left = penX * surface.scale + glyph.left;
  int top = baseline * surface.scale - glyph.top;
  int rowWidth = surface.deviceWidth();
  // The glyph's rows and columns inside the clip, found once rather than per pixel.
  int firstRow = std::max(0, device.top - top);
  int endRow = std::min(glyph.height, device.bottom - top);
  int firstColumn = std::max(0, device.left - left);
  int endColumn = std::min(glyph.width, device.right - left);
  // Leaving here keeps an empty rectangle from being marked, and keeps firstColumn below 32 for
  // the shift in the mask.
  if (firstRow >= endRow || firstColumn >= endColumn) return;
  surface.markDrawn(RECT{left + firstColumn, top + firstRow, left + endColumn, top + endRow});
  if (glyph.rows != nullptr && glyph.width <= 32) {
    // Only the set bits of each row within the clip's columns (firstColumn < endColumn <= 32).
    const std::uint32_t below = endColumn >= 32 ? ~0u : (1u << endColumn) - 1;
    // Columns 2 to 4 (firstColumn 2, endColumn 5): 11111 & ~00011 = 11100 in binary.
    const std::uint32_t columns = below & ~((1u << firstColumn) - 1);
    for (int row = firstRow; row < endRow; ++row) {
      std::uint32_t bits = glyph.rows[row] & columns;
      std::uint32_t* line = &surface.pixels[static_cast<std::size_t>(top + row) * rowWidth];
      // Bit 0 is the leftmost column; each step clears the lowest set bit.
      for (; bits != 0; bits &= bits - 1) line[left + std::countr_zero(bits)] = pixel;
    }
    return;
  }
  for (int row = firstRow; row < endRow; ++row) {
    const std::uint8_t* ink = glyph.ink + static_cast<std::size_t>(row) * glyph.width;
    std::uint32_t* line = &surface.pixels[static_cast<std::size_t>(top + row) * rowWidth];
    for (int column = firstColumn; column < endColumn; ++column) {
      std::uint32_t& to = line[left + column];
      to = ink[column] != 0 ? pixel : to;
    }
  }
}

void drawShapedLine(Surface& surface, const RECT& clip, const ShapedLine& line, int x, int baseline,
                    std::uint32_t pixel) {
  for (const PlacedGlyph& placed : line.glyphs) {
    const RealizedFont& ink = placed.font->atScale(surface.scale);
    drawGlyph(surface, clip, ink.glyphAt(placed.index), x + placed.x, baseline - placed.rise, pixel);
  }
}

}  // namespace platform
