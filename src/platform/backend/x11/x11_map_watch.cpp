// Mapping our windows, and mapping them again when the window manager lost the request.
//
// The icon is mapped once, when the loop next waits after it was shown, so that it goes
// out with its final size, place and state: its size hints (fixed size, the position
// its own) are set and it is configured before the map, never resized after. At its
// default place the whole icon, the manager's frame included, lies bottom left inside
// the work area: the frame is asked for before the map (_NET_REQUEST_FRAME_EXTENTS)
// where the manager offers that, and measured after the map otherwise. The answer is
// kept on the root (_HORLOGIX_ICON_FRAME, with the manager's check window), so that a
// later start under the same manager maps at once instead of waiting for the manager;
// the frame the manager then gives is compared with it after the map, and a different
// one (another theme, another manager) moves the icon to its place and is kept instead.
// The icon keeps StaticGravity, so a recorded place is where the icon itself goes.
//
// A manager that is starting or being replaced can drop a map request. Each request is
// looked at again later (MapWatch), and so is every shown window when the manager
// changes: the WM_S<screen> selection gets a new owner (a MANAGER message on the root)
// or its owner goes away. Only while a window is pending is there a deadline.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

constexpr int kFrameAnswerTries = 50;  // 2 ms apart: a manager answers in well under that
// The answer to the request sent when the icon was made: asked once more after the first
// span (a manager being replaced may drop it), given up after the second.
constexpr int kFrameAnswerAskAgainMs = 50;
constexpr int kFrameAnswerGiveUpMs = 100;

struct PropertyWanted {
  Window window;
  Atom atom;
};

Bool isPropertyChange(Display*, XEvent* event, XPointer arg) {
  const auto* wanted = reinterpret_cast<const PropertyWanted*>(arg);
  return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
         event->xproperty.atom == wanted->atom;
}
constexpr long kIconicState = 3;
constexpr long kNormalState = 1;

}  // namespace

void X11Backend::writeSizeHints(Window id, const OwnWindow& own) {
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
  hints.x = own.x;
  hints.y = own.y;
  hints.width = hints.min_width = hints.max_width = own.width;
  hints.height = hints.min_height = hints.max_height = own.height;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(display_, id, &hints);
}

void X11Backend::moveToDefaultPlace(NativeWindow native, int x, int y) {
  moveWindow(native, x, y);
  OwnWindow* window = own(native);
  if (window != nullptr && window->kind == WindowKind::Icon) window->defaultPlace = true;
}

void X11Backend::mapOwn(Window id, OwnWindow& own) {
  writeWindowState(id, own);
  if (own.kind == WindowKind::Icon) {
    prepareIconMap(id, own);  // while still unmapped for moveNative
    own.mapDeferred = false;
    // The place, the size and the raise go in one request before the map, so that a
    // manager has one configure request to handle before it takes the icon on.
    XWindowChanges changes{};
    changes.x = own.x;
    changes.y = own.y;
    changes.width = own.width;
    changes.height = own.height;
    changes.stack_mode = Above;
    XConfigureWindow(display_, id, CWX | CWY | CWWidth | CWHeight | CWStackMode, &changes);
    XMapWindow(display_, id);
  } else {
    own.mapDeferred = false;
    XMapRaised(display_, id);
    XMoveWindow(display_, id, own.x, own.y);
  }
  mapWatch_.requested(id, monotonicCoarseMs());
  flush();
}

void X11Backend::mapDeferredWindows() {
  for (auto& [id, window] : ownWindows_) {
    if (window.mapDeferred) mapOwn(id, window);
  }
  afterFirstMap();
}

void X11Backend::prepareIconMap(Window id, OwnWindow& own) {
  if (own.defaultPlace) {
    long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
    bool known = false;
    if (own.frameRemembered) {
      std::copy(own.rememberedFrame, own.rememberedFrame + 4, extents);
      known = true;
    } else if (own.frameAsked) {
      // Asked when the icon was made: the answer may have come meanwhile.
      known = awaitFrameExtents(id, extents);
      if (known) rememberIconFrame(extents);
    } else {
      known = frameExtents(id, extents, true);
    }
    XRectangle area = workArea();
    // The default place keeps its distances to the left and bottom edges of the screen,
    // now from the work area's and outside the frame.
    int marginLeft = std::max(0, own.x);
    int marginBottom = std::max(0, DisplayHeight(display_, screen_) - (own.y + own.height));
    int x = area.x + marginLeft + static_cast<int>(extents[0]);
    int y = area.y + area.height - marginBottom - static_cast<int>(extents[3]) - own.height;
    y = std::max(y, area.y + static_cast<int>(extents[2]));
    own.x = x;
    own.y = y;
    // The core learns the place as it learns a drag's; the icon is no longer at the
    // default place then, unless its frame is still to be measured after the map.
    if (mover_) mover_(id, toLogical(x), toLogical(y));
    own.x = x;
    own.y = y;
    own.defaultPlace = !known;
    own.followsWorkArea = true;
    own.marginLeft = marginLeft;
    own.marginBottom = marginBottom;
    own.defaultX = x;
    own.defaultY = y;
  }
  // The icon's property changes were wanted only for the manager's answer.
  if (own.frameAsked) XSelectInput(display_, id, own.eventMask);
  writeSizeHints(id, own);
  own.askedX = own.x;
  own.askedY = own.y;
  own.placeToCheck = true;
}

bool X11Backend::askFrameExtents(Window id) {
  if (!wmPresent()) return false;
  auto supported = supportedAtoms();
  if (!supported || std::find(supported->begin(), supported->end(),
                              citizen_.netRequestFrameExtents) == supported->end())
    return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = citizen_.netRequestFrameExtents;
  event.xclient.format = 32;
  XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
  flush();
  return true;
}

bool X11Backend::readFrameExtents(Window id, long extents[4]) {
  auto values = readLongProperty(display_, id, citizen_.netFrameExtents, XA_CARDINAL);
  if (!values || values->size() < 4) return false;
  for (int i = 0; i < 4; ++i) extents[i] = std::clamp(static_cast<long>((*values)[i]), 0L, 512L);
  return true;
}

// The manager's answer to the request sent when the icon was made, which set the icon
// to tell its property changes: its _NET_FRAME_EXTENTS being written wakes the wait.
bool X11Backend::awaitFrameExtents(Window id, long extents[4]) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  bool askedAgain = false;
  PropertyWanted wanted{id, citizen_.netFrameExtents};
  for (;;) {
    if (readFrameExtents(id, extents)) return true;
    XEvent event;
    while (!XCheckIfEvent(display_, &event, isPropertyChange, reinterpret_cast<XPointer>(&wanted))) {
      int waited = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      if (waited >= kFrameAnswerGiveUpMs) return false;
      if (!askedAgain && waited >= kFrameAnswerAskAgainMs) {
        askedAgain = true;
        if (!askFrameExtents(id)) return false;
      }
      int span = (askedAgain ? kFrameAnswerGiveUpMs : kFrameAnswerAskAgainMs) - waited;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, std::max(span, 1));
    }
  }
}

// The frame kept on the root for the manager that runs now (its check window).
bool X11Backend::rememberedIconFrame(long extents[4]) {
  Window check = checkWindow();
  if (check == 0) return false;
  auto values = start_.fresh ? start_.iconFrame
                             : readLongProperty(display_, root_, atoms_.iconFrame, XA_CARDINAL);
  if (!values || values->size() != 5 || (*values)[0] != check) return false;
  for (int i = 0; i < 4; ++i)
    extents[i] = static_cast<long>(std::min<unsigned long>((*values)[i + 1], 512));
  return true;
}

void X11Backend::rememberIconFrame(const long extents[4]) {
  Window check = checkWindow();
  if (check == 0) return;
  long values[5] = {static_cast<long>(check), extents[0], extents[1], extents[2], extents[3]};
  XChangeProperty(display_, root_, atoms_.iconFrame, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(values), 5);
}

// The manager's frame around the window: true with the four widths when known (none
// without a manager), false when the manager does not say before the map.
bool X11Backend::frameExtents(Window id, long extents[4], bool ask) {
  if (!wmPresent()) return true;
  if (ask) {
    if (!askFrameExtents(id)) return false;
  } else {
    auto supported = supportedAtoms();
    if (!supported || std::find(supported->begin(), supported->end(),
                                citizen_.netRequestFrameExtents) == supported->end())
      return false;
  }
  for (int tries = 0; tries < kFrameAnswerTries; ++tries) {
    if (readFrameExtents(id, extents)) return true;
    usleep(2000);
  }
  return false;
}

// The root's child holding our window (the manager's frame, or the window itself) and
// its outer rectangle on the screen.
bool X11Backend::outerFrame(Window id, XRectangle* outer) {
  Window frame = id;
  for (;;) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, frame, &rootReturn, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    if (parent == root_ || parent == None) break;
    frame = parent;
  }
  Window rootReturn = 0;
  int fx = 0, fy = 0;
  unsigned int fw = 0, fh = 0, border = 0, depth = 0;
  if (!XGetGeometry(display_, frame, &rootReturn, &fx, &fy, &fw, &fh, &border, &depth)) return false;
  *outer = XRectangle{static_cast<short>(fx), static_cast<short>(fy),
                      static_cast<unsigned short>(fw + 2 * border),
                      static_cast<unsigned short>(fh + 2 * border)};
  return true;
}

// After the map, for a manager that did not give the frame before it: the frame (the
// root's child holding the icon) is moved inside the work area if it sticks out.
void X11Backend::fitIconFrameInWorkArea(Window id, OwnWindow& own) {
  own.defaultPlace = false;
  XRectangle outer;
  if (!outerFrame(id, &outer)) return;
  const int fx = outer.x, fy = outer.y, outerW = outer.width, outerH = outer.height;
  XRectangle area = workArea();
  int dx = 0, dy = 0;
  if (fy + outerH > area.y + area.height) dy = area.y + area.height - (fy + outerH);
  if (fy + dy < area.y) dy = area.y - fy;
  if (fx + outerW > area.x + area.width) dx = area.x + area.width - (fx + outerW);
  if (fx + dx < area.x) dx = area.x - fx;
  if (dx == 0 && dy == 0) return;
  own.x += dx;
  own.y += dy;
  own.defaultX = own.x;
  own.defaultY = own.y;
  XMoveWindow(display_, id, own.x, own.y);
  flush();
  bool follows = own.followsWorkArea;
  if (mover_) mover_(id, toLogical(own.x), toLogical(own.y));
  own.followsWorkArea = follows;
  own.defaultX = own.x;
  own.defaultY = own.y;
}

void X11Backend::workAreaChanged() {
  for (auto& [id, own] : ownWindows_) {
    if (own.kind != WindowKind::Icon || !own.followsWorkArea) continue;
    long extents[4] = {0, 0, 0, 0};
    XRectangle outer;
    if (auto values = readLongProperty(display_, id, citizen_.netFrameExtents, XA_CARDINAL);
        values && values->size() >= 4) {
      for (int i = 0; i < 4; ++i)
        extents[i] = std::clamp(static_cast<long>((*values)[i]), 0L, 512L);
    } else if (own.inFrame && outerFrame(id, &outer)) {
      // A manager that does not publish its frame's edges (i3): they are what lies
      // between the frame's outer rectangle and our window.
      extents[0] = std::clamp(own.x - outer.x, 0, 512);
      extents[1] = std::clamp(outer.x + outer.width - (own.x + own.width), 0, 512);
      extents[2] = std::clamp(own.y - outer.y, 0, 512);
      extents[3] = std::clamp(outer.y + outer.height - (own.y + own.height), 0, 512);
    }
    // Moved since we placed it (a drag, Move, a recorded place): the user's place stays.
    // A manager that started after the icon was shown frames it where it stood, which
    // moves the window inside its frame by the frame's edges: still the default place.
    bool placed = own.x == own.defaultX && own.y == own.defaultY;
    bool framedInPlace = own.x - extents[0] == own.defaultX && own.y - extents[2] == own.defaultY;
    if (!placed && !framedInPlace) {
      own.followsWorkArea = false;
      continue;
    }
    XRectangle area = workArea();
    int x = area.x + own.marginLeft + static_cast<int>(extents[0]);
    int y = area.y + area.height - own.marginBottom - static_cast<int>(extents[3]) - own.height;
    y = std::max(y, area.y + static_cast<int>(extents[2]));
    if (x == own.x && y == own.y) continue;
    own.x = own.defaultX = own.askedX = x;
    own.y = own.defaultY = own.askedY = y;
    writeSizeHints(id, own);
    if (own.mapped && !own.mapDeferred) XMoveWindow(display_, id, x, y);
    // The core learns the place as after a drag; the icon goes on following.
    if (mover_) mover_(id, toLogical(x), toLogical(y));
    own.followsWorkArea = true;
    own.defaultX = own.x;
    own.defaultY = own.y;
  }
  flush();
}

// Whether the manager has taken the window on: it is viewable, or the manager keeps it
// (WM_STATE) mapped or iconic, which is the user's choice and not undone here.
bool X11Backend::managerHasWindow(Window id) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, id, &attributes)) return true;  // gone: nothing to do
  if (attributes.map_state == IsViewable) return true;
  auto state = readLongProperty(display_, id, atoms_.wmState, atoms_.wmState);
  if (!state || state->empty()) return false;
  return (*state)[0] == kIconicState ||
         ((*state)[0] == kNormalState && attributes.map_state != IsUnmapped);
}

void X11Backend::mapNoticed(Window id, OwnWindow& own) {
  if (own.kind == WindowKind::Popup) return;
  endStartupNotification();
  if (mapWatch_.pending(id) && managerHasWindow(id)) mapWatch_.settled(id);
  if (own.kind != WindowKind::Icon) return;
  // Some managers (fvwm) place a window a few pixels off the place its hints give, whatever
  // its gravity; asked once more after the map, they put it there.
  if (own.placeToCheck) {
    own.placeToCheck = false;
    int x = 0, y = 0;
    Window child = None;
    if (XTranslateCoordinates(display_, id, root_, 0, 0, &x, &y, &child) &&
        (x != own.askedX || y != own.askedY)) {
      own.x = own.askedX;
      own.y = own.askedY;
      XMoveWindow(display_, id, own.x, own.y);
      flush();
    }
  }
  if (own.defaultPlace) fitIconFrameInWorkArea(id, own);
  // Placed by the frame kept from an earlier start: the manager's own figure decides.
  if (own.frameRemembered) {
    own.frameRemembered = false;
    long actual[4];
    if (readFrameExtents(id, actual) && !std::equal(actual, actual + 4, own.rememberedFrame)) {
      rememberIconFrame(actual);
      workAreaChanged();
    }
  }
}

void X11Backend::lookAtPendingMaps() {
  std::int64_t deadline = mapWatch_.deadline();
  if (deadline == kNoDeadline) return;
  std::int64_t now = monotonicCoarseMs();
  if (now < deadline) return;
  for (NativeWindow native : mapWatch_.due(now)) {
    Window id = static_cast<Window>(native);
    OwnWindow* window = own(native);
    if (window == nullptr || !window->mapped || window->mapDeferred || managerHasWindow(id)) {
      mapWatch_.settled(native);
      continue;
    }
    writeWindowState(id, *window);
    XMapRaised(display_, id);
    mapWatch_.requestedAgain(native, now);
  }
  flush();
}

// The poll's timeout, shortened to the next look at a pending map.
int X11Backend::mapWatchTimeoutMs(int timeoutMs) {
  std::int64_t deadline = mapWatch_.deadline();
  if (deadline == kNoDeadline) return timeoutMs;
  int wait = static_cast<int>(std::clamp<std::int64_t>(deadline - monotonicCoarseMs() + 1, 0,
                                                       MapWatch::kLongestWaitMs));
  return timeoutMs < 0 ? wait : std::min(timeoutMs, wait);
}

void X11Backend::watchManagerSelection() {
  managerOwner_ = start_.fresh ? start_.managerOwner
                               : XGetSelectionOwner(display_, citizen_.managerSelection);
  // A superset of what the window cache selects on the manager's windows.
  if (managerOwner_ != None)
    XSelectInput(display_, managerOwner_, PropertyChangeMask | StructureNotifyMask);
}

// A new manager, or none any more: every window meant to be shown is looked at again.
void X11Backend::managerChanged() {
  start_.fresh = false;  // the start's readings were this manager's predecessor's
  watchManagerSelection();
  wmKnown_ = false;
  std::int64_t now = monotonicCoarseMs();
  for (auto& [id, window] : ownWindows_) {
    if (window.kind != WindowKind::Popup && window.mapped && !window.mapDeferred)
      mapWatch_.requested(id, now);
  }
}

}  // namespace platform
