// What the other platform modules (drawing, the runner's checks) may ask the window
// manager about one of the program's own windows. Not part of the program's surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace platform {

// The size of the minimized (icon) window's own area: the 32x32 image at (2, 2) with a
// two-pixel margin. Its device context is clipped to this area; the caption strip lies
// below it in the same native window.
constexpr int kIconAreaWidth = 36;
constexpr int kIconAreaHeight = 36;
constexpr int kIconWindowWidth = 48;
constexpr int kIconWindowHeight = 52;

// Null for a window that is not one of ours (or does not exist).
Surface* windowSurface(HWND window);
// A control has no surface of its own: it draws into its dialog's, inside its rectangle.
struct ControlArea {
  HWND dialog = 0;
  Surface* surface = nullptr;  // the dialog's
  RECT rect;                   // the control's, in the dialog's surface
  HFONT font = 0;
};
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
