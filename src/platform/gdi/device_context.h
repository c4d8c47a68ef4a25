// Device contexts: where drawing goes (a surface, its clip, the window it belongs to) and
// the drawing state (text alignment, colours, the selected font and brush). The table is
// fixed; a DC is taken for the length of one paint and given back.
//
// openSurfaceDC draws on any surface without a window (tests, the platform's own frame
// painting, tools); GetDC/GetWindowDC open one on a window's surface.
#pragma once

#include "platform/pixels/surface.h"
#include "platform/win16.h"

namespace platform {

struct DeviceContext {
  Surface* surface = nullptr;
  HWND window = 0;  // 0 for a context opened on a bare surface
  RECT clip;        // in surface pixels, always inside the surface
  POINT origin{0, 0};  // where the context's (0, 0) lies on the surface: a control's corner
  int mapMode = MM_TEXT;
  UINT textAlign = TA_LEFT | TA_TOP;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF backColor = RGB(255, 255, 255);
  HFONT font = 0;
  HBRUSH brush = 0;
  // Whether anything may have drawn through the context: its release shows the window's
  // surface only then.
  bool drew = false;
};

// A context whose origin is the surface's top-left, clipped to clip (cut to the surface).
// 0 when no context is free.
HDC openSurfaceDC(Surface& surface, RECT clip);
void closeSurfaceDC(HDC dc);
// The context, counted as drawn through (any call that may paint looks it up so).
DeviceContext* findDeviceContext(HDC dc);
// The same for the calls that only read or set the drawing state.
DeviceContext* findDeviceContextToRead(HDC dc);

RECT intersectRects(const RECT& a, const RECT& b);

}  // namespace platform
