// What the other platform modules (dialogs, the backends, the runner's checks) may ask
// the window manager about one of the program's own windows; the drawing layer gets the
// same answers through the WindowSurfaces the window manager installs. Not part of the
// program's surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixels/icon_area.h"
#include "platform/pixels/surface.h"
#include "platform/pixels/window_surfaces.h"
#include "platform/win16.h"

namespace platform {

// Null for a window that is not one of ours (or does not exist).
Surface* windowSurface(HWND window);
// A control draws into its dialog's surface, inside its rectangle.
bool controlArea(HWND control, ControlArea* area);
bool isOwnWindow(HWND window);
HICON windowClassIcon(HWND window);
HBRUSH windowClassBrush(HWND window);  // the class background brush, 0 when none
std::string windowTitle(HWND window);
// The handle of one of our windows or of another program's window known by its native id;
// 0 when the id is 0. Other programs' windows get a handle on first sight.
HWND handleForNative(std::uint64_t native);
std::uint64_t nativeForHandle(HWND window);
// The backend saw another program's window disappear: its handle is released.
void nativeWindowGone(std::uint64_t native);
// Tells the backend that the window's pixels changed.
void presentWindow(HWND window);

}  // namespace platform
