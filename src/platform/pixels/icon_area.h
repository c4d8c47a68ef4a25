// The minimized (icon) window's geometry, shared by the window manager that sizes it and
// the drawing that paints it.
#pragma once

namespace platform {

// The size of the minimized (icon) window's own area: the 32x32 image at (2, 2) with a
// two-pixel margin. Its device context is clipped to this area; the caption strip lies
// below it in the same native window.
constexpr int kIconAreaWidth = 36;
constexpr int kIconAreaHeight = 36;
constexpr int kIconWindowWidth = 48;
constexpr int kIconWindowHeight = 52;

}  // namespace platform
