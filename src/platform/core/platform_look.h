// The look the platform's own windows share (message boxes, the system-menu popup): the
// grey face with light and dark bevel lines, black text, and one font.
#pragma once

#include "platform/win16.h"

namespace platform {

constexpr COLORREF kFaceColour = RGB(192, 192, 192);
constexpr COLORREF kShadowColour = RGB(128, 128, 128);
constexpr COLORREF kHighlightColour = RGB(255, 255, 255);
constexpr COLORREF kTextColour = RGB(0, 0, 0);

// The font of the platform's windows; the caller deletes it.
HFONT createPlatformFont();
// Fills a rectangle with a colour (an opaque text box without text).
void fillRect(HDC dc, RECT rect, COLORREF colour);

}  // namespace platform
