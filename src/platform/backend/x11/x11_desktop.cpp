// Other programs' windows as the window manager shows them: existence, mapping, iconic
// state, the active window and activation. With a manager running, the root's
// _NET_ACTIVE_WINDOW is the one answer; without one, the input focus stands in for it.
#include <X11/Xatom.h>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

bool validId(NativeWindow window) { return window != 0 && window <= 0x1FFFFFFFu; }

}  // namespace

bool X11Backend::exists(NativeWindow native) {
  if (!validId(native)) return false;
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, static_cast<Window>(native), &attributes) != 0;
}

bool X11Backend::isShown(NativeWindow native) {
  if (!validId(native)) return false;
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, static_cast<Window>(native), &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool X11Backend::isIconic(NativeWindow native) {
  if (!validId(native) || own(native) != nullptr) return false;
  catchUpEvents();
  const ForeignWindow* window = knownState(static_cast<Window>(native));
  return window != nullptr && window->iconic;
}

NativeWindow X11Backend::activeWindow() {
  // A popup holding the keyboard is where input goes, though no manager knows of it.
  if (popup_ != 0 && popupGrabbed_) return popup_;
  catchUpEvents();
  if (wmPresent()) {
    Window window = rawActiveWindow();
    // None named, or one of the manager's own windows (its check window; a window
    // without WM_STATE, which holds the focus when nothing is active): none is active.
    if (window == 0 || window == wmCheck_) return 0;
    if (own(window) != nullptr) return window;
    const ForeignWindow* entry = knownState(window);
    return entry != nullptr && entry->hasWmState ? window : 0;
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == root_) return 0;
  // The focus may sit on a child: the active window is the root's child above it.
  for (Window current = focus;;) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, current, &rootReturn, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root_ || parent == None) return parent == root_ ? current : 0;
    current = parent;
  }
}

void X11Backend::activate(NativeWindow native) {
  if (!validId(native)) return;
  Window window = static_cast<Window>(native);
  // A popup takes the keyboard by its grab; the manager would not activate it anyway.
  OwnWindow* record = own(native);
  if (record != nullptr && record->kind == WindowKind::Popup) return;
  if (wmPresent()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms_.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the manager does not second-guess it
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
  } else {
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  }
  flush();
}

}  // namespace platform
