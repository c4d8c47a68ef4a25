// What makes a dialog or message box a proper dialog window for the window manager: it is
// transient for the window that opened it (so it stays above it and gets no taskbar
// entry of its own), keeps the size of its template unless it has a sizing frame, and is
// placed where the program put it (USPosition, set at creation).
#include <X11/Xutil.h>

#include "platform/backend/x11/x11_backend.h"

namespace platform {

void X11Backend::setDialogFrame(NativeWindow native, NativeWindow owner, bool resizable) {
  OwnWindow* window = own(native);
  if (window == nullptr) return;
  Window id = static_cast<Window>(native);
  // A hidden owner (the icon while "No Desktop Icon" holds) cannot hold a dialog up.
  OwnWindow* opener = own(owner);
  if (opener != nullptr && opener->mapped) XSetTransientForHint(display_, id, static_cast<Window>(owner));
  XSizeHints sizeHints{};
  sizeHints.flags = USPosition | PPosition | PMinSize | PWinGravity;
  sizeHints.win_gravity = NorthWestGravity;
  sizeHints.min_width = window->width;
  sizeHints.min_height = window->height;
  if (!resizable) {
    sizeHints.flags |= PMaxSize;
    sizeHints.max_width = window->width;
    sizeHints.max_height = window->height;
  }
  XSetWMNormalHints(display_, id, &sizeHints);
  XFlush(display_);
}

void X11Backend::screenSize(int* width, int* height) {
  *width = DisplayWidth(display_, screen_) / scale_;
  *height = DisplayHeight(display_, screen_) / scale_;
}

}  // namespace platform
