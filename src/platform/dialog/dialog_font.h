// The dialog font: the platform's system font, which also defines the dialog units.
//
// It is Liberation Sans Bold (fontconfig's match for a bold sans; DejaVu Sans Bold where
// Liberation is missing) at a 12-pixel em: the ink of a line fits the classic 16-pixel
// line of the system font, and its average character width (over A-Z and a-z) comes out
// at 7 pixels, as the classic VGA system font's did (ascent 11, descent 3, a 14-pixel
// cell centred in the 16-pixel line). A dialog unit is therefore 7/4 pixel across and 2
// pixels down on every desktop where that font is installed; the width is measured, not
// assumed, so another face still gives consistent layouts.
#pragma once

#include "platform/gdi/font_cache.h"
#include "platform/win16.h"

namespace platform {

struct DialogFontMetrics {
  int averageWidth = 7;  // pixels, over A-Z and a-z
  int lineHeight = 16;   // pixels from one line of text to the next
  int ascent = 12;       // baseline below the top of a line
};

HFONT dialogFontHandle();
const RealizedFont* dialogFont();
const DialogFontMetrics& dialogFontMetrics();

// Dialog units to pixels: x * averageWidth / 4, y * lineHeight / 8, rounded.
int dialogUnitsToPixelsX(int units);
int dialogUnitsToPixelsY(int units);

}  // namespace platform
