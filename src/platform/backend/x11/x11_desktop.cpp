// Other programs' windows as the window manager shows them: existence, mapping, iconic
// state, the active window and activation. With an EWMH manager running, the root's
// _NET_ACTIVE_WINDOW is the one answer; without one (no manager, or one like twm that
// has no EWMH), the input focus stands in for it, taken up to the client window (the one
// with WM_STATE) when the manager has framed it. Our icon is never the answer: the
// window that had the activation gets it back and stays the active one.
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
  Window window = 0;
  if (wmPresent()) {
    window = rawActiveWindow();
    // None named, or one of the manager's own windows (its check window; a window
    // without WM_STATE, which holds the focus when nothing is active): none is active.
    if (window == wmCheck_) window = 0;
    if (window != 0 && own(window) == nullptr) {
      const ForeignWindow* entry = knownState(window);
      if (entry == nullptr || !entry->hasWmState) window = 0;
    }
  } else {
    window = focusedClient();
  }
  if (window == 0) return 0;
  if (const OwnWindow* mine = own(window)) {
    if (mine->kind != WindowKind::Icon) return window;
    // The icon takes no activation: whatever the manager did on a map or a click, the
    // window that had it gets it back and stays the active one.
    giveActivationBack();
    return lastForeignActive_ != 0 ? lastForeignActive_ : window;
  }
  lastForeignActive_ = window;
  return window;
}

Window X11Backend::focusedClient() {
  // Asked again only after a focus event says it moved: the window holding it and the
  // root (for a focus that leaves the root, None or PointerRoot) tell, so that an idle
  // tick makes no round trip for it.
  if (focusKnown_) return focusClient_;
  if (!rootFocusWatched_) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, root_, &attributes))
      XSelectInput(display_, root_, attributes.your_event_mask | FocusChangeMask);
    rootFocusWatched_ = true;
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  for (int tries = 0; tries < 3; ++tries) {
    if (focus == None || focus == PointerRoot || focus == root_ || own(focus) != nullptr) break;
    // A watched window keeps its other events; the focus's own window (a frame, a child)
    // needs only the focus ones. Read again after: a focus that moved before it was
    // watched would never say so.
    XSelectInput(display_, focus,
                 FocusChangeMask | (foreign_.count(focus) != 0 ? foreignMainEvents() : 0));
    Window again = 0;
    XGetInputFocus(display_, &again, &revert);
    if (again == focus) break;
    focus = again;
  }
  focusKnown_ = true;
  focusSeen_ = focus;
  focusClient_ = 0;
  if (focus == None || focus == PointerRoot || focus == root_) return 0;
  focusClient_ = own(focus) != nullptr ? focus : clientOf(focus);
  return focusClient_;
}

bool X11Backend::managerRuns() {
  if (wmPresent()) return true;
  // A manager without EWMH still redirects the root's children's map requests.
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, root_, &attributes) &&
         (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

bool X11Backend::hasWmState(Window window) {
  return readLongProperty(display_, window, atoms_.wmState, atoms_.wmState).has_value();
}

Window X11Backend::clientOf(Window focus) {
  // The focus sits on the client, on one of its children, or on the manager's frame
  // around it. Up from the focus, the client is the first window with WM_STATE; at the
  // root's child without one (a frame, or a top-level window without a manager), it is
  // the one below it with WM_STATE, else the root's child itself.
  for (Window current = focus;;) {
    if (hasWmState(current)) return current;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, current, &rootReturn, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == None) return 0;
    if (parent == root_) {
      Window below = clientBelow(current, 3);
      if (below != 0) return below;
      // Without a manager a top-level window is the client. With one, a window without
      // WM_STATE is the manager's own (its check window holding the focus): none.
      return managerRuns() ? 0 : current;
    }
    current = parent;
  }
}

Window X11Backend::clientBelow(Window window, int depth) {
  if (depth == 0) return 0;
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i)
    if (hasWmState(children[i])) found = children[i];
  for (unsigned int i = 0; i < count && found == 0; ++i) found = clientBelow(children[i], depth - 1);
  if (children != nullptr) XFree(children);
  return found;
}

void X11Backend::giveActivationBack() {
  if (lastForeignActive_ == 0 || goneIds_.count(lastForeignActive_) != 0) return;
  // While a dialog is modal the activation goes to it instead (x11_dialog_windows.cpp).
  if (blockedWindows_ > 0) return;
  // Not while the user drags or moves the icon; and one request per moment is enough,
  // however often the manager's change is seen.
  if (dragging_ || movingIcon_ != 0) return;
  std::int64_t now = monotonicCoarseMs();
  if (now - gaveBackAtMs_ < kGiveBackPauseMs) return;
  gaveBackAtMs_ = now;
  if (wmPresent()) {
    activate(lastForeignActive_);
  } else {
    XSetInputFocus(display_, lastForeignActive_, RevertToPointerRoot, CurrentTime);
    flush();
  }
}

void X11Backend::onFocusChange(XEvent& event) {
  // A blocked owner's activation goes to its modal dialog (x11_dialog_windows.cpp).
  if (event.type == FocusIn) onFocusIn(event);
  const XFocusChangeEvent& focus = event.xfocus;
  if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab) return;
  const OwnWindow* window = own(focus.window);
  if (window == nullptr) {
    focusKnown_ = false;
    return;
  }
  if (event.type == FocusIn && window->kind == WindowKind::Icon) giveActivationBack();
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
