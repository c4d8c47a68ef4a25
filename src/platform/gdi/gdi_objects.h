// Fonts and brushes behind their handles. A font handle is a small record naming the
// cached realized font (font_cache.h); a brush is a colour. Stock objects live in the same
// table, flagged so that deleting them changes nothing.
#pragma once

#include <cstdint>

#include "platform/gdi/font_cache.h"
#include "platform/win16.h"

namespace platform {

enum class GdiObjectKind { Font, Brush };

// The realized font of a font handle (null for any other handle or an unloadable font).
const RealizedFont* fontOf(HFONT font);
bool isFontHandle(HGDIOBJ object);
bool isBrushHandle(HGDIOBJ object);
// The surface pixel colour of a solid brush; false for the null brush and non-brushes.
bool brushPixel(HBRUSH brush, std::uint32_t* pixel);
HFONT systemFontHandle();
// Which stock object a handle is (the GetStockObject argument), -1 for any other handle.
int stockObjectIndex(HGDIOBJ object);

}  // namespace platform
