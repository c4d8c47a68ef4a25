#include "platform/gdi/glyph_drawing.h"

namespace platform {

void drawGlyph(Surface& surface, const RECT& clip, const Glyph& glyph, int penX, int baseline,
               std::uint32_t pixel) {
  if (glyph.ink == nullptr) return;
  RECT device = surface.toDevice(clip);
  int left = penX * surface.scale + glyph.left;
  int top = baseline * surface.scale - glyph.top;
  int rowWidth = surface.deviceWidth();
  for (int row = 0; row < glyph.height; ++row) {
    int y = top + row;
    if (y < device.top || y >= device.bottom) continue;
    const std::uint8_t* ink = glyph.ink + static_cast<std::size_t>(row) * glyph.width;
    std::uint32_t* line = &surface.pixels[static_cast<std::size_t>(y) * rowWidth];
    for (int column = 0; column < glyph.width; ++column) {
      int x = left + column;
      if (ink[column] != 0 && x >= device.left && x < device.right) line[x] = pixel;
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
