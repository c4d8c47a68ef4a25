// The platform's own painting of a window's frame: for a minimized window, the
// class background, the class icon at (2, 2) and the caption (its title) under it.
#pragma once

#include "platform/win16.h"

namespace platform {

// Repaints the whole frame of a minimized window (what the desktop draws when an icon is
// shown or uncovered): anything the program drew over it is gone.
void paintMinimizedWindow(HWND window);
// Repaints only the caption strip under the icon (after a title change).
void paintMinimizedCaption(HWND window);

}  // namespace platform
