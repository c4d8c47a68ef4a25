// X events to messages, through a table from event type to handler. Events of windows
// that are not ours (and event types without a handler) are dropped here. The pointer's
// events are handled in x11_pointer.cpp; other programs' windows' PropertyNotify and
// DestroyNotify in x11_window_cache.cpp.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/backend/x11/x11_backend.h"

namespace platform {
namespace {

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
    t.handlers[KeyRelease] = &X11Backend::onKeyRelease;
    t.handlers[KeymapNotify] = &X11Backend::onKeymapNotify;
    t.handlers[ClientMessage] = &X11Backend::onClientMessage;
    t.handlers[Expose] = &X11Backend::onExpose;
    t.handlers[ConfigureNotify] = &X11Backend::onConfigureNotify;
    t.handlers[MapNotify] = &X11Backend::onMapNotify;
    t.handlers[UnmapNotify] = &X11Backend::onUnmapNotify;
    t.handlers[PropertyNotify] = &X11Backend::onPropertyNotifyEvent;
    t.handlers[SelectionRequest] = &X11Backend::onSelectionRequestEvent;
    t.handlers[SelectionClear] = &X11Backend::onSelectionClear;
    t.handlers[DestroyNotify] = &X11Backend::onDestroyNotify;
    t.handlers[FocusIn] = &X11Backend::onFocusChange;  // calls onFocusIn
    t.handlers[FocusOut] = &X11Backend::onFocusChange;
    t.handlers[ReparentNotify] = &X11Backend::onReparentNotify;
    return t;
  }();
  return table.handlers;
}

void X11Backend::dispatchPendingEvents() {
  const EventHandler* handlers = eventHandlers();
  for (;;) {
    unsigned long sent = NextRequest(display_);
    // One read of what has arrived; the handlers' own round trips may queue more.
    XEventsQueued(display_, QueuedAfterReading);
    while (QLength(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      // The input method may take key events of its own (compose sequences).
      if (XFilterEvent(&event, None)) continue;
      if (event.type >= 0 && event.type < LASTEvent && handlers[event.type] != nullptr)
        (this->*handlers[event.type])(event);
    }
    // What the handlers' requests brought in with their replies is read next round.
    if (NextRequest(display_) == sent) break;
  }
  drainedSerial_ = NextRequest(display_);
  drainedAtMs_ = monotonicCoarseMs();
}

void X11Backend::flush() {
  unsigned long next = NextRequest(display_);
  if (next == flushedSerial_) return;
  XFlush(display_);
  flushedSerial_ = next;
  // XFlush reads what has come in once it has written (into the queue, which
  // eventsWaiting looks at first), as eventsWaiting's own read would: reading again
  // before anything else is sent finds nothing new that the loop's wait would not.
  drainedSerial_ = next;
}

// Xlib's queue length is read directly (QLength): asking through XEventsQueued would take
// and give back the display's lock, which only a program with threads needs. Only this
// thread ever touches the display.
bool X11Backend::eventsWaiting() {
  if (QLength(display_) > 0) return true;
  // Nothing sent since everything was read: whatever is new is still on the socket,
  // where poll sees it, and asking costs nothing. Otherwise a reply may have brought
  // events in with it.
  if (NextRequest(display_) == drainedSerial_) return false;
  drainedSerial_ = NextRequest(display_);
  return XEventsQueued(display_, QueuedAfterReading) > 0;
}

void X11Backend::onClientMessage(XEvent& event) {
  const XClientMessageEvent& message = event.xclient;
  if (message.window == root_ && message.message_type == citizen_.manager &&
      static_cast<Atom>(message.data.l[1]) == citizen_.managerSelection) {
    managerChanged();
    return;
  }
  if (panelTakesClientMessage(message)) return;
  if (own(message.window) == nullptr || message.message_type != atoms_.wmProtocols ||
      message.format != 32)
    return;
  if (static_cast<Atom>(message.data.l[0]) == citizen_.netWmPing) {
    answerPing(message);
    return;
  }
  if (static_cast<Atom>(message.data.l[0]) != atoms_.wmDeleteWindow) return;
  // The manager's close button: a dialog or box gets its close request as such.
  OwnWindow* window = own(message.window);
  if (window->kind == WindowKind::Dialog || window->kind == WindowKind::MessageBox) {
    post(message.window, WM_CLOSE, 0, 0);
  } else {
    post(message.window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

void X11Backend::onExpose(XEvent& event) {
  if (panelTakesExpose(event.xexpose.window)) return;
  OwnWindow* window = own(event.xexpose.window);
  // The whole image goes out once the last of a series of exposures arrives.
  if (window != nullptr && event.xexpose.count == 0) repaint(event.xexpose.window, *window);
}

// Where our window is, from the events alone, in their order: a real ConfigureNotify
// gives the place in the parent the window had when it was sent, which is the screen's
// only while the manager has not framed it; a framed window learns its place from the
// synthetic copy the manager sends on the root (ICCCM 4.1.5). Asking the server instead
// (XTranslateCoordinates) would read its state now, which may be a frame the manager has
// just made and not yet moved into place, leaving the window "at" the frame's 0,0.
void X11Backend::onConfigureNotify(XEvent& event) {
  const XConfigureEvent& configure = event.xconfigure;
  if (!configure.send_event && strutsEvent(configure.event, configure.window, false)) return;
  if (panelTakesConfigure(configure)) return;
  OwnWindow* window = own(configure.window);
  if (window == nullptr) return;
  if (!configure.send_event && window->inFrame) return;
  window->x = configure.x;  // the outer corner, as XMoveWindow takes it
  window->y = configure.y;
  if (window->adopted && window->inFrame) {
    // The first place the new manager gives the framed icon: the default place is
    // worked out again around the frame, inside the work area.
    window->adopted = false;
    window->defaultX = window->x;
    window->defaultY = window->y;
    workAreaChanged();
  }
}

void X11Backend::onReparentNotify(XEvent& event) {
  const XReparentEvent& reparent = event.xreparent;
  if (strutsEvent(reparent.event, reparent.window, false)) return;
  if (panelTakesReparent(reparent)) return;
  if (reparent.event != reparent.window) return;  // a child's, seen through substructure
  OwnWindow* window = own(reparent.window);
  if (window == nullptr) return;
  window->inFrame = reparent.parent != root_;
  if (window->inFrame && window->shownUnmanaged) {
    window->shownUnmanaged = false;
    window->adopted = window->kind == WindowKind::Icon && window->followsWorkArea;
  }
  // Given back to the root (the manager let it go): its place there is the one it keeps.
  if (!window->inFrame) {
    window->x = reparent.x;
    window->y = reparent.y;
  }
}

void X11Backend::onMapNotify(XEvent& event) {
  if (strutsEvent(event.xmap.event, event.xmap.window)) return;
  OwnWindow* window = own(event.xmap.window);
  if (window == nullptr || panelTakesMap(event.xmap.window)) return;
  // A window can be grabbed only once it is viewable.
  if (event.xmap.window == popup_) grabForPopup();
  // The window manager forgets the state on every unmap; ask again now that it manages us.
  if (window->topmost) sendAboveRequest(event.xmap.window, true);
  if (window->kind == WindowKind::Icon && !window->inFrame && !wmPresent()) window->shownUnmanaged = true;
  mapNoticed(event.xmap.window, *window);
}

void X11Backend::onUnmapNotify(XEvent& event) { strutsEvent(event.xunmap.event, event.xunmap.window); }


}  // namespace platform
