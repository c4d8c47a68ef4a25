// The frame around a dialog's client area: a modal frame and a caption bar, as the
// platform draws it on the simulated desktop (a real desktop's window manager draws its
// own). The window rectangle of a dialog includes this frame; its surface holds the
// client area alone.
#pragma once

#include "platform/pixels/surface.h"
#include "platform/win16.h"

namespace platform {

constexpr int kDialogFrameWidth = 4;
constexpr int kDialogCaptionHeight = 20;  // the bar and the line under it

RECT dialogFrameInsets(DWORD style);
// The whole window as a user sees it: frame, caption with the window's title, and the
// client area's pixels. Empty for a window that is not ours.
Surface framedWindowPicture(HWND window);

}  // namespace platform
