// The work area of a window manager that publishes none (i3, twm and others without
// _NET_WORKAREA): the screen less the edges that panels and docks reserve with
// _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT. Found by looking at the root's children and,
// for a manager that frames its docks, their children; looked at again only when a
// window on the root is mapped, unmapped or destroyed, which the root tells only while
// no _NET_WORKAREA exists (so a desktop that has one costs nothing more).
#include <X11/Xatom.h>

#include <algorithm>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

// The four edges (left, right, top, bottom) a window reserves, if it reserves any.
bool reservedEdges(Display* display, Window window, Atom partial, Atom plain, long edges[4]) {
  auto values = readLongProperty(display, window, partial, XA_CARDINAL);
  if (!values || values->size() < 4) values = readLongProperty(display, window, plain, XA_CARDINAL);
  if (!values || values->size() < 4) return false;
  for (int i = 0; i < 4; ++i) edges[i] = static_cast<long>((*values)[i]);
  return true;
}

}  // namespace

void X11Backend::watchStruts() {
  // The start's reading first; every change after it comes here as an event.
  auto values = start_.fresh && !workAreaHeld_
                    ? start_.workArea
                    : readLongProperty(display_, root_, citizen_.netWorkarea, XA_CARDINAL);
  if (!afterFirstMapDone_) {
    heldWorkArea_ = values;
    workAreaHeld_ = true;
  }
  bool published = values && values->size() >= 4;
  if (published == !strutWatch_) return;
  strutWatch_ = !published;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, root_, &attributes)) return;
  long mask = attributes.your_event_mask;
  mask = strutWatch_ ? (mask | SubstructureNotifyMask) : (mask & ~SubstructureNotifyMask);
  XSelectInput(display_, root_, mask);
  strutsArea_ = strutWatch_ ? reservedArea() : XRectangle{};
}

XRectangle X11Backend::reservedArea() {
  const int width = DisplayWidth(display_, screen_);
  const int height = DisplayHeight(display_, screen_);
  Atom partial = XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False);
  Atom plain = XInternAtom(display_, "_NET_WM_STRUT", False);
  long reserved[4] = {0, 0, 0, 0};
  auto take = [&](Window window) {
    long edges[4];
    if (!reservedEdges(display_, window, partial, plain, edges)) return false;
    XWindowAttributes attributes;
    // A hidden dock reserves nothing.
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
      return true;
    // No edge may take half the screen or more: a strange value leaves room to work in.
    const long limits[4] = {width / 2 - 1, width / 2 - 1, height / 2 - 1, height / 2 - 1};
    for (int i = 0; i < 4; ++i) reserved[i] = std::max(reserved[i], std::clamp(edges[i], 0L, limits[i]));
    return true;
  };
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      if (ownWindows_.count(children[i]) != 0 || take(children[i])) continue;
      // A frame: the dock inside it carries the property.
      Window* inner = nullptr;
      unsigned int innerCount = 0;
      if (XQueryTree(display_, children[i], &rootReturn, &parent, &inner, &innerCount)) {
        for (unsigned int j = 0; j < innerCount; ++j)
          if (ownWindows_.count(inner[j]) == 0) take(inner[j]);
        if (inner != nullptr) XFree(inner);
      }
    }
    if (children != nullptr) XFree(children);
  }
  return XRectangle{static_cast<short>(reserved[0]), static_cast<short>(reserved[2]),
                    static_cast<unsigned short>(width - reserved[0] - reserved[1]),
                    static_cast<unsigned short>(height - reserved[2] - reserved[3])};
}

bool X11Backend::strutsEvent(Window event, Window window, bool mapChange) {
  if (event != root_ || window == root_) return false;
  // Moves and reparenting of other windows come this way too: only a map, an unmap or
  // an end changes what is reserved.
  if (!strutWatch_ || !mapChange || ownWindows_.count(window) != 0) return true;
  XRectangle area = reservedArea();
  if (area.x == strutsArea_.x && area.y == strutsArea_.y && area.width == strutsArea_.width &&
      area.height == strutsArea_.height)
    return true;
  strutsArea_ = area;
  workAreaChanged();
  return true;
}

}  // namespace platform
