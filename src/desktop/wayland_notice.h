// Under a Wayland session the program still runs (through XWayland), but it can decorate
// only the titles of X11 windows: a Wayland window's title belongs to its program alone.
#pragma once

#include <cstdio>

namespace desktop {

// One line on err when WAYLAND_DISPLAY is set; nothing otherwise.
void noteWaylandSession(std::FILE* err);

}  // namespace desktop
