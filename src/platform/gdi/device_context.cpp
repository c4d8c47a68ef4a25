// The DC table and the calls that only change a context's state. A window DC of the
// minimized window is clipped to its 36x36 icon area: the caption strip below it in the
// same native window belongs to the desktop, not to the program.
#include "platform/gdi/device_context.h"

#include <algorithm>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/handle_table.h"
#include "platform/pixels/icon_area.h"
#include "platform/pixels/window_surfaces.h"

namespace platform {
namespace {

// The colour setters' answer for a DC that is not in the table. They store only the low 24 bits of
// a colour, so no colour they have stored can be mistaken for it.
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// Built on first use, so a DC can be opened whatever order the program's static objects start in.
HandleTable<DeviceContext, 64, 0x5000>& contexts() {
  static HandleTable<DeviceContext, 64, 0x5000> table;
  return table;
}

// The context keeps the surface's address, so the surface must outlive the DC.
HDC openDC(Surface& surface, HWND window, RECT clip) {
  DeviceContext dc;
  dc.surface = &surface;
  dc.window = window;
  dc.clip = intersectRects(clip, RECT{0, 0, surface.width, surface.height});
  dc.font = systemFontHandle();
  dc.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  return contexts().add(dc);
}

// A control's context draws into its dialog's surface, its origin at the control's
// corner and clipped to the control, in the control's font.
HDC openControlDC(HWND control, const ControlArea& area) {
  // openDC leaves the origin at (0, 0), so the new entry is looked up again to move it. The origin
  // is the control's uncut corner: for a control at left -5 the clip starts at 0 but the origin
  // stays -5, and the control's column 5 lands on surface column 0.
  HDC dc = openDC(*area.surface, control, area.rect);
  DeviceContext* context = contexts().find(dc);
  if (context != nullptr) {
    context->origin = POINT{area.rect.left, area.rect.top};
    if (area.font != 0) context->font = area.font;
  }
  return dc;
}

HDC openWindowDC(HWND window) {
  ControlArea area;
  // Asked first because a control's drawing goes to its dialog's surface.
  if (windowSurfaces().controlArea(window, &area)) return openControlDC(window, area);
  Surface* surface = windowSurfaces().surface(window);
  if (surface == nullptr) return 0;
  RECT clip{0, 0, surface->width, surface->height};
  // The surface's size alone tells that the window is minimized, so both dimensions must match.
  if (surface->width == kIconWindowWidth && surface->height == kIconWindowHeight) {
    clip = RECT{0, 0, kIconAreaWidth, kIconAreaHeight};
  }
  return openDC(*surface, window, clip);
}

}  // namespace

RECT intersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that don't meet give an empty one, not a negative size: spans 0..10 and 20..30 give
  // left 20 and right 10, and right is raised to 20.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

HDC openSurfaceDC(Surface& surface, RECT clip) { return openDC(surface, 0, clip); }

void closeSurfaceDC(HDC dc) { contexts().remove(dc); }

DeviceContext* findDeviceContext(HDC dc) {
  DeviceContext* context = contexts().find(dc);
  // Set on lookup, before the caller paints, so a call that ends up drawing nothing still causes a
  // present at release.
  if (context != nullptr) context->drew = true;
  return context;
}

DeviceContext* findDeviceContextToRead(HDC dc) { return contexts().find(dc); }

}  // namespace platform

using platform::DeviceContext;
using platform::findDeviceContext;
using platform::findDeviceContextToRead;

HDC GetWindowDC(HWND window) { return platform::openWindowDC(window); }
HDC GetDC(HWND window) { return platform::openWindowDC(window); }

int ReleaseDC(HWND, HDC dc) {
  DeviceContext* context = findDeviceContextToRead(dc);
  if (context == nullptr) return 0;
  // Copied out first, because closing the DC removes the entry that the pointer refers to.
  HWND owner = context->window;
  const bool drew = context->drew;
  platform::closeSurfaceDC(dc);
  // Nothing drawn, nothing to show: the surface is as it was last shown.
  if (!drew) return 1;
  platform::ControlArea area;
  // A control's pixels are in its dialog's surface, so the dialog is what gets presented. A bare
  // surface's context has owner 0 and presents nothing.
  if (platform::windowSurfaces().controlArea(owner, &area)) owner = area.dialog;
  if (owner != 0) platform::windowSurfaces().present(owner);
  return 1;
}

int SetMapMode(HDC dc, int mode) {
  DeviceContext* context = findDeviceContextToRead(dc);
  // A refused mode leaves the current one in place.
  if (context == nullptr || mode < 1 || mode > 8) return 0;
  int previous = context->mapMode;
  context->mapMode = mode;
  return previous;
}

UINT SetTextAlign(HDC dc, UINT align) {
  DeviceContext* context = findDeviceContextToRead(dc);
  if (context == nullptr) return 0;
  UINT previous = context->textAlign;
  context->textAlign = align;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DeviceContext* context = findDeviceContextToRead(dc);
  if (context == nullptr) return platform::kInvalidColor;
  COLORREF previous = context->textColor;
  // The top byte is dropped: 0x01FFFFFF is stored as 0x00FFFFFF.
  context->textColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  DeviceContext* context = findDeviceContextToRead(dc);
  if (context == nullptr) return platform::kInvalidColor;
  COLORREF previous = context->backColor;
  context->backColor = color & 0x00FFFFFF;
  return previous;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = findDeviceContextToRead(dc);
  if (context == nullptr) return 0;
  HGDIOBJ previous = 0;
  // The handle's kind picks the slot, and the handle it replaces is returned so that the caller
  // can select it back. A handle of neither kind changes nothing and returns 0.
  if (platform::isFontHandle(object)) {
    previous = context->font;
    context->font = object;
  } else if (platform::isBrushHandle(object)) {
    previous = context->brush;
    context->brush = object;
  }
  return previous;
}
