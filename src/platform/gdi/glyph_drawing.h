// One glyph onto a surface at its device scale. Positions are logical (the pen on the
// baseline); the ink is the glyph of the font rendered at the surface's scale, placed at
// the pen times the scale, so that text on a high-density screen is sharp and lines up
// with everything else drawn there.
#pragma once

#include <cstdint>

#include "platform/gdi/font_cache.h"
#include "platform/gdi/text_shaping.h"
#include "platform/pixels/surface.h"

namespace platform {

// `clip` is logical and inside the surface; `glyph` comes from font.atScale(surface.scale).
void drawGlyph(Surface& surface, const RECT& clip, const Glyph& glyph, int penX, int baseline,
               std::uint32_t pixel);

// The glyph to draw for a character whose layout glyph is `layout` (from `font`): the same
// one at scale 1, else the scaled font's.
inline const Glyph& inkGlyph(const RealizedFont& font, const RealizedFont& scaled,
                             const Glyph& layout, char32_t c) {
  return &scaled == &font ? layout : scaled.glyph(c);
}

// A shaped line with its left end at x on the baseline; each glyph's ink comes from its
// face rendered at the surface's scale.
void drawShapedLine(Surface& surface, const RECT& clip, const ShapedLine& line, int x, int baseline,
                    std::uint32_t pixel);

}  // namespace platform
