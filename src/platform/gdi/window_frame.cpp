// The desktop's painting of a minimized window: the class background over the whole
// native window, the class icon at (2, 2), and the title as the caption in the strip under
// the icon area, centred as the classic desktop centred icon titles. It draws through a
// bare surface context, not a window DC, because the caption strip lies outside the area
// a window DC of the icon may touch.
#include "platform/gdi/window_frame.h"

#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/pixels/icon_area.h"
#include "platform/pixels/window_surfaces.h"

namespace platform {
namespace {

constexpr int kIconImageOffset = 2;
constexpr int kCaptionFontHeight = 11;

std::uint32_t backgroundPixel(HWND window) {
  std::uint32_t pixel = 0;
  return brushPixel(windowSurfaces().classBrush(window), &pixel) ? pixel : 0x000000;
}

COLORREF toColorRef(std::uint32_t pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

void drawCaption(HWND window, Surface& surface) {
  RECT strip{0, kIconAreaHeight, surface.width, surface.height};
  if (strip.bottom <= strip.top) return;
  HDC dc = openSurfaceDC(surface, strip);
  if (dc == 0) return;
  HFONT font = CreateFont(kCaptionFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                          OUT_TT_PRECIS, CLIP_TT_ALWAYS, PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
  HGDIOBJ previous = SelectObject(dc, font);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, toColorRef(backgroundPixel(window)));
  std::string title = windowSurfaces().title(window);
  // The cell sits in the middle of the strip's rows.
  int top = strip.top + (strip.bottom - strip.top - kCaptionFontHeight) / 2;
  ExtTextOut(dc, (strip.left + strip.right) / 2, top, ETO_OPAQUE | ETO_CLIPPED, &strip, title.c_str(),
             static_cast<UINT>(title.size()), nullptr);
  SelectObject(dc, previous);
  DeleteObject(font);
  closeSurfaceDC(dc);
}

}  // namespace

void paintMinimizedWindow(HWND window) {
  Surface* surface = windowSurfaces().surface(window);
  if (surface == nullptr) return;
  std::uint32_t background = backgroundPixel(window);
  std::fill(surface->pixels.begin(), surface->pixels.end(), background);
  surface->markAllDrawn();
  surface->opaqueTexts.clear();  // whatever the program drew is gone
  HDC dc = openSurfaceDC(*surface, RECT{0, 0, kIconAreaWidth, kIconAreaHeight});
  if (dc != 0) {
    DrawIcon(dc, kIconImageOffset, kIconImageOffset, windowSurfaces().classIcon(window));
    closeSurfaceDC(dc);
  }
  drawCaption(window, *surface);
  windowSurfaces().present(window);
}

void paintMinimizedCaption(HWND window) {
  Surface* surface = windowSurfaces().surface(window);
  if (surface == nullptr) return;
  drawCaption(window, *surface);
  windowSurfaces().present(window);
}

}  // namespace platform
