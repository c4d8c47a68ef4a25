// X events to messages, through a table from event type to handler. Events of windows
// that are not ours (and event types without a handler) are dropped here. The pointer's
// events are handled in x11_pointer.cpp; other programs' windows' PropertyNotify and
// DestroyNotify in x11_window_cache.cpp.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/backend/x11/x11_backend.h"

namespace platform {
namespace {

// Virtual-key codes of the keys the dialogs use; letters and digits are their
// upper-case ASCII codes.
WPARAM virtualKeyFor(KeySym key) {
  switch (key) {
    case XK_BackSpace: return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab: return 0x09;
    case XK_Return:
    case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    case XK_space: return 0x20;
    case XK_End: return 0x23;
    case XK_Home: return 0x24;
    case XK_Left: return 0x25;
    case XK_Up: return 0x26;
    case XK_Right: return 0x27;
    case XK_Down: return 0x28;
    case XK_Delete: return 0x2E;
    default: break;
  }
  if (key >= XK_a && key <= XK_z) return static_cast<WPARAM>(key - XK_a + 'A');
  if (key >= XK_A && key <= XK_Z) return static_cast<WPARAM>(key);
  if (key >= XK_0 && key <= XK_9) return static_cast<WPARAM>(key);
  return 0;
}

}  // namespace

const X11Backend::EventHandler* X11Backend::eventHandlers() {
  static const auto table = [] {
    struct Table {
      EventHandler handlers[LASTEvent] = {};
    } t;
    t.handlers[ButtonPress] = &X11Backend::onButtonPress;
    t.handlers[ButtonRelease] = &X11Backend::onButtonRelease;
    t.handlers[MotionNotify] = &X11Backend::onMotionNotify;
    t.handlers[KeyPress] = &X11Backend::onKeyPress;
    t.handlers[ClientMessage] = &X11Backend::onClientMessage;
    t.handlers[Expose] = &X11Backend::onExpose;
    t.handlers[ConfigureNotify] = &X11Backend::onConfigureNotify;
    t.handlers[MapNotify] = &X11Backend::onMapNotify;
    t.handlers[PropertyNotify] = &X11Backend::onPropertyNotify;
    t.handlers[SelectionRequest] = &X11Backend::onSelectionRequest;
    t.handlers[DestroyNotify] = &X11Backend::onDestroyNotify;
    return t;
  }();
  return table.handlers;
}

void X11Backend::dispatchPendingEvents() {
  const EventHandler* handlers = eventHandlers();
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type >= 0 && event.type < LASTEvent && handlers[event.type] != nullptr)
      (this->*handlers[event.type])(event);
  }
}

void X11Backend::onKeyPress(XEvent& event) {
  if (moveTakesEvent(event)) return;
  OwnWindow* window = own(event.xkey.window);
  if (window == nullptr || window->kind == WindowKind::Icon) return;
  char text[8] = {};
  KeySym key = NoSymbol;
  int length = XLookupString(&event.xkey, text, sizeof text, &key, nullptr);
  WPARAM virtualKey = virtualKeyFor(key);
  if (virtualKey != 0) post(event.xkey.window, WM_KEYDOWN, virtualKey, 1);
  // XLookupString gives Latin-1; one byte is one character. The character travels in
  // lParam as well, where the edit fields take it from (as the simulated desktop sends it).
  if (length == 1) {
    const auto character = static_cast<unsigned char>(text[0]);
    post(event.xkey.window, WM_CHAR, character, character);
  }
}

void X11Backend::onClientMessage(XEvent& event) {
  const XClientMessageEvent& message = event.xclient;
  if (own(message.window) == nullptr || message.message_type != atoms_.wmProtocols ||
      message.format != 32)
    return;
  if (static_cast<Atom>(message.data.l[0]) == atoms_.wmDeleteWindow)
    post(message.window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void X11Backend::onExpose(XEvent& event) {
  OwnWindow* window = own(event.xexpose.window);
  // The whole image goes out once the last of a series of exposures arrives.
  if (window != nullptr && event.xexpose.count == 0) repaint(event.xexpose.window, *window);
}

void X11Backend::onConfigureNotify(XEvent& event) {
  const XConfigureEvent& configure = event.xconfigure;
  OwnWindow* window = own(configure.window);
  if (window == nullptr) return;
  // A real event is relative to the window manager's frame; its synthetic copy (ICCCM
  // 4.1.5) is on the root.
  if (configure.send_event) {
    window->x = configure.x;
    window->y = configure.y;
    return;
  }
  int x = 0;
  int y = 0;
  Window child = None;
  if (XTranslateCoordinates(display_, configure.window, root_, 0, 0, &x, &y, &child)) {
    window->x = x;
    window->y = y;
  }
}

void X11Backend::onMapNotify(XEvent& event) {
  OwnWindow* window = own(event.xmap.window);
  if (window == nullptr) return;
  // A window can be grabbed only once it is viewable.
  if (event.xmap.window == popup_) grabForPopup();
  // The window manager forgets the state on every unmap; ask again now that it manages us.
  if (window->topmost) sendAboveRequest(event.xmap.window, true);
}


}  // namespace platform
