// Other programs' windows as the window manager shows them: existence, mapping, iconic
// state, the active window and activation. With no EWMH manager running, the input
// focus stands in for the active window.
#include <X11/Xatom.h>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_error_trap.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

constexpr long kIconicState = 3;

bool validId(NativeWindow window) { return window != 0 && window <= 0x1FFFFFFFu; }

}  // namespace

bool X11Backend::wmPresent() {
  auto check = readLongProperty(display_, root_, atoms_.netSupportingWmCheck, XA_WINDOW);
  if (!check || check->empty()) return false;
  // A stale check window left by a manager that died does not point at itself.
  auto self = readLongProperty(display_, (*check)[0], atoms_.netSupportingWmCheck, XA_WINDOW);
  return self && !self->empty() && (*self)[0] == (*check)[0];
}

bool X11Backend::exists(NativeWindow native) {
  if (!validId(native)) return false;
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  Status ok = XGetWindowAttributes(display_, static_cast<Window>(native), &attributes);
  return !trap.failed() && ok != 0;
}

bool X11Backend::isShown(NativeWindow native) {
  if (!validId(native)) return false;
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  Status ok = XGetWindowAttributes(display_, static_cast<Window>(native), &attributes);
  return !trap.failed() && ok != 0 && attributes.map_state == IsViewable;
}

bool X11Backend::isIconic(NativeWindow native) {
  if (!validId(native)) return false;
  Window window = static_cast<Window>(native);
  auto state = readLongProperty(display_, window, atoms_.wmState, atoms_.wmState);
  if (state && !state->empty() && static_cast<long>((*state)[0]) == kIconicState) return true;
  auto netState = readLongProperty(display_, window, atoms_.netWmState, XA_ATOM);
  if (!netState) return false;
  for (unsigned long atom : *netState)
    if (atom == atoms_.netWmStateHidden) return true;
  return false;
}

NativeWindow X11Backend::activeWindow() {
  // A popup holding the keyboard is where input goes, though no manager knows of it.
  if (popup_ != None && popupGrabbed_) return popup_;
  if (wmPresent()) {
    auto active = readLongProperty(display_, root_, atoms_.netActiveWindow, XA_WINDOW);
    if (active) {
      Window window = active->empty() ? None : (*active)[0];
      // The manager's own windows (no WM_STATE) hold the focus when nothing is active.
      if (window == None || !readLongProperty(display_, window, atoms_.wmState, atoms_.wmState))
        return 0;
      return window;
    }
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == root_) return 0;
  // The focus may sit on a child: the active window is the root's child above it.
  ErrorTrap trap(display_);
  for (Window current = focus;;) {
    Window rootReturn = None;
    Window parent = None;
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
    ErrorTrap trap(display_);
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  }
  XFlush(display_);
}

}  // namespace platform
