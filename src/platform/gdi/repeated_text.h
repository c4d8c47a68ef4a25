// A text drawn again exactly as it was into an opaque, clipped box that still shows it is
// not drawn again. The icon's figures are drawn every second and change only now and
// then; drawing them means filling their boxes and laying out and inking their glyphs,
// and then comparing the whole surface to find nothing changed.
//
// Such a draw changes only the pixels of its box within the context's clip, and what it
// leaves there follows from the text, its colours, the font, the reference point, the
// alignment and that area alone. So the box entry of the surface's opaque texts keeps,
// with the text, the rest of those, and whether the area is still intact: every write
// into the surface reports the rectangle it reaches (Surface::markDrawn), and one that
// reaches the area clears the mark. The same draw again is skipped while the area is
// intact, without looking at its pixels: whatever painted the window meanwhile (an
// exposure, the desktop icon drawn anew, another text over the box) gets it drawn again.
// A repaint of the whole window forgets the entries.
#pragma once

#include "platform/win16.h"

namespace platform {

// ExtTextOut's drawing itself (text_output.cpp), without the check for a repeat.
BOOL drawTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const int* dx);

}  // namespace platform
