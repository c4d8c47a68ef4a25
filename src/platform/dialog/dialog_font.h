// The dialog font: the platform's system font, which also defines the dialog units.
//
// It is Liberation Sans Bold (fontconfig's match for a bold sans; DejaVu Sans Bold where
// Liberation is missing) at a 12-pixel em: the ink of a line fits the classic 16-pixel
// line of the system font (ascent 11, descent 3, a 14-pixel cell centred in the 16-pixel
// line). The dialog base units are those of the classic VGA desktop the templates were
// drawn for, 8 x 16, so a dialog unit is 2 pixels both ways: a 16-unit icon control holds
// a 32-pixel icon exactly. Our face's average character width (over A-Z and a-z) is 7
// pixels, a little narrower than the classic system font's, so texts get at least the
// room the layouts were drawn for. The width is measured, not assumed: a wider face
// raises the base width above its average, so its texts still fit.
#pragma once

#include "platform/gdi/font_cache.h"
#include "platform/win16.h"

namespace platform {

struct DialogFontMetrics {
  int averageWidth = 7;  // pixels, over A-Z and a-z
  int baseWidth = 8;     // pixels per 4 horizontal dialog units
  int lineHeight = 16;   // pixels from one line of text to the next
  int ascent = 12;       // baseline below the top of a line
};

HFONT dialogFontHandle();
const RealizedFont* dialogFont();
const DialogFontMetrics& dialogFontMetrics();

// Dialog units to pixels: x * baseWidth / 4, y * lineHeight / 8, rounded.
int dialogUnitsToPixelsX(int units);
int dialogUnitsToPixelsY(int units);

}  // namespace platform
