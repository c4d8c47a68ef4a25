// What the drawing layer asks about a window to paint it: its surface, a control's place
// in its dialog, its class's icon and brush, its title, and how to show new pixels. The
// window manager owns the windows and installs the answers when it starts; the drawing
// layer calls them without knowing the window manager.
#pragma once

#include <string>

#include "platform/pixels/surface.h"
#include "platform/win16.h"

namespace platform {

// A control has no surface of its own: it draws into its dialog's, inside its rectangle.
struct ControlArea {
  HWND dialog = 0;
  Surface* surface = nullptr;  // the dialog's
  RECT rect;                   // the control's, in the dialog's surface
  HFONT font = 0;
};

struct WindowSurfaces {
  // Null for a window that is not one of ours (or does not exist).
  Surface* (*surface)(HWND window);
  // False (and the area untouched) when the window is not a control inside a dialog.
  bool (*controlArea)(HWND control, ControlArea* area);
  HICON (*classIcon)(HWND window);    // 0 when none
  HBRUSH (*classBrush)(HWND window);  // the class background brush, 0 when none
  std::string (*title)(HWND window);
  // Tells the backend that the window's pixels changed.
  void (*present)(HWND window);
};

// Until the window manager installs its answers there are no windows: every question is
// answered as for a window that does not exist.
void installWindowSurfaces(const WindowSurfaces& surfaces);
const WindowSurfaces& windowSurfaces();

}  // namespace platform
