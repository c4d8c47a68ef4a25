// The program's own top-level windows. The icon is an unframed utility window that
// refuses input focus (WM_HINTS input=False, no WM_TAKE_FOCUS), so the window manager
// never activates it when it is mapped or clicked; dialogs and message boxes are framed
// dialog windows that take focus; popups are override-redirect windows the manager
// never sees, which hold the pointer and keyboard grabs while shown. Every window keeps its last surface's pixels, so an
// Expose can be answered without asking the core to paint.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

#include "platform/backend/x11/x11_backend.h"

namespace platform {
namespace {

// _MOTIF_WM_HINTS: flags = decorations given, decorations = none.
constexpr long kMotifNoDecorations[5] = {2, 0, 0, 0, 0};

XImage* createImage(Display* display, Visual* visual, OwnWindow& window) {
  std::size_t count = static_cast<std::size_t>(window.width) * window.height;
  if (count < window.pixels.capacity() / 2) std::vector<std::uint32_t>().swap(window.pixels);
  window.pixels.assign(count, 0x00FFFFFF);
  return XCreateImage(display, visual, 24, ZPixmap, 0,
                      reinterpret_cast<char*>(window.pixels.data()), window.width,
                      window.height, 32, window.width * 4);
}

void destroyImage(OwnWindow& window) {
  if (window.image == nullptr) return;
  window.image->data = nullptr;  // the pixels belong to the window record
  XDestroyImage(window.image);
  window.image = nullptr;
}

}  // namespace

OwnWindow* X11Backend::own(NativeWindow window) {
  auto found = ownWindows_.find(static_cast<Window>(window));
  return found == ownWindows_.end() ? nullptr : &found->second;
}

POINT X11Backend::ownWindowPosition(NativeWindow window) const {
  auto found = ownWindows_.find(static_cast<Window>(window));
  if (found == ownWindows_.end()) return {};
  return {toLogical(found->second.x), toLogical(found->second.y)};
}

int X11Backend::toLogical(int deviceValue) const {
  // Rounded towards minus infinity, so that a pixel left of the screen stays negative.
  return deviceValue >= 0 ? deviceValue / scale_ : -((-deviceValue + scale_ - 1) / scale_);
}

LPARAM X11Backend::logicalPoint(int x, int y) const { return packPoint(toLogical(x), toLogical(y)); }

NativeWindow X11Backend::createWindow(WindowKind kind, int width, int height) {
  OwnWindow record;
  record.kind = kind;
  record.width = std::clamp(width * scale_, 1, 8192);
  record.height = std::clamp(height * scale_, 1, 8192);

  bool icon = kind == WindowKind::Icon;
  bool popup = kind == WindowKind::Popup;
  XSetWindowAttributes attributes{};
  // Dialogs and boxes are grey before their first picture arrives.
  bool framed = kind == WindowKind::Dialog || kind == WindowKind::MessageBox;
  attributes.background_pixel = framed ? 0xC0C0C0 : WhitePixel(display_, screen_);
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                          KeyReleaseMask |
                          StructureNotifyMask | FocusChangeMask | KeymapStateMask;
  if (icon || framed) attributes.event_mask |= Button1MotionMask;  // dragging, selecting
  if (popup) attributes.event_mask |= PointerMotionMask;  // the highlight follows the pointer
  // A popup is placed, raised and closed by us alone, without the window manager.
  attributes.override_redirect = popup ? True : False;
  Window window = XCreateWindow(display_, root_, 0, 0, record.width, record.height, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
  if (window == None) return 0;
  XClassHint classHint{const_cast<char*>("horlogix"), const_cast<char*>("Horlogix")};
  XSetClassHint(display_, window, &classHint);
  markAsOurs(window);
  if (popup) {
    auto [slot, inserted] = ownWindows_.emplace(window, std::move(record));
    slot->second.image = createImage(display_, visual_, slot->second);
    flush();
    return window;
  }

  Atom protocols[] = {atoms_.wmDeleteWindow, citizen_.netWmPing};
  XSetWMProtocols(display_, window, protocols, 2);

  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint | WindowGroupHint;
  wmHints.window_group = leader_;
  wmHints.input = icon ? False : True;
  wmHints.initial_state = NormalState;
  XSetWMHints(display_, window, &wmHints);

  // Fixed size, and the position is the program's own (no placement by the manager).
  writeSizeHints(window, record);

  Atom type = icon ? atoms_.netWmWindowTypeUtility
              : (kind == WindowKind::Dialog || kind == WindowKind::MessageBox)
                  ? atoms_.netWmWindowTypeDialog
                  : atoms_.netWmWindowTypeNormal;
  XChangeProperty(display_, window, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (icon) {
    XChangeProperty(display_, window, atoms_.motifWmHints, atoms_.motifWmHints, 32,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kMotifNoDecorations), 5);
  }

  // The frame the icon will have decides where it goes: the one this manager gave the
  // icon before, or else the manager's answer, which then comes while the rest of
  // start-up goes on, rather than being asked for at the map.
  record.eventMask = attributes.event_mask;
  if (icon) {
    record.frameRemembered = rememberedIconFrame(record.rememberedFrame);
    if (!record.frameRemembered) {
      XSelectInput(display_, window, record.eventMask | PropertyChangeMask);
      record.frameAsked = askFrameExtents(window);
      if (!record.frameAsked) XSelectInput(display_, window, record.eventMask);
    }
  }

  auto [slot, inserted] = ownWindows_.emplace(window, std::move(record));
  slot->second.image = createImage(display_, visual_, slot->second);
  flush();
  return window;
}

void X11Backend::destroyWindow(NativeWindow native) {
  OwnWindow* window = own(native);
  if (window == nullptr) return;
  destroyImage(*window);
  mapWatch_.settled(native);
  if (lastPressWindow_ == native) lastPressWindow_ = None;
  if (pressedIcon_ == native) pressedIcon_ = None;
  releasePopup(static_cast<Window>(native));
  if (movingIcon_ == native) endIconMove(false);
  forgetInputContext(static_cast<Window>(native));
  if (window->blocked) --blockedWindows_;
  XDestroyWindow(display_, static_cast<Window>(native));
  flush();
  ownWindows_.erase(static_cast<Window>(native));
}

void X11Backend::writeWindowState(Window window, const OwnWindow& own) {
  Atom states[4];
  int count = 0;
  if (own.topmost) states[count++] = atoms_.netWmStateAbove;
  if (own.modal) states[count++] = atoms_.netWmStateModal;
  if (own.kind == WindowKind::Icon) {
    states[count++] = atoms_.netWmStateSkipTaskbar;
    states[count++] = atoms_.netWmStateSkipPager;
  }
  XChangeProperty(display_, window, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), count);
}

void X11Backend::sendAboveRequest(Window window, bool above) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atoms_.netWmState;
  event.xclient.format = 32;
  event.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  event.xclient.data.l[1] = static_cast<long>(atoms_.netWmStateAbove);
  event.xclient.data.l[3] = 2;  // a request from a pager or the like: always honoured
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  flush();
}

void X11Backend::setVisible(NativeWindow native, bool visible) {
  OwnWindow* window = own(native);
  if (window == nullptr) return;
  Window id = static_cast<Window>(native);
  if (window->kind == WindowKind::Popup) {
    // Placed before it is mapped; the grabs follow on MapNotify, once it is viewable.
    if (visible) {
      XMoveWindow(display_, id, window->x, window->y);
      XMapRaised(display_, id);
      popup_ = id;
      popupGrabbed_ = false;
    } else {
      releasePopup(id);
      XUnmapWindow(display_, id);
    }
    window->mapped = visible;
    flush();
    return;
  }
  if (panelTakesVisible(id, *window, visible)) return;
  if (visible) {
    if (window->mapped) {
      // Shown already (or about to be): raised, as a map of a shown window does.
      if (!window->mapDeferred) XMapRaised(display_, id);
      flush();
      return;
    }
    window->mapped = true;
    window->shownOrder = ++shows_;
    // The state is read by the manager when it takes the window on; ABOVE is asked for
    // again on MapNotify in case it was not. The icon is mapped when the loop next waits,
    // with the place and state the program gives it meanwhile (x11_map_watch.cpp).
    if (window->kind == WindowKind::Icon) {
      window->mapDeferred = true;
      return;
    }
    mapOwn(id, *window);
  } else {
    if (movingIcon_ == id) endIconMove(false);
    mapWatch_.settled(native);
    window->mapped = false;
    if (window->mapDeferred) {
      window->mapDeferred = false;  // never mapped this time
      return;
    }
    XWithdrawWindow(display_, id, screen_);
  }
  flush();
}

void X11Backend::setTopmost(NativeWindow native, bool topmost) {
  OwnWindow* window = own(native);
  if (window == nullptr) return;
  window->topmost = topmost;
  if (panelHolds(static_cast<Window>(native))) return;  // a panel's icon is never above
  // The property serves a window not yet taken on by the manager, the request one it
  // manages; a manager that was not ready for either is asked again on MapNotify.
  writeWindowState(static_cast<Window>(native), *window);
  if (window->mapped && !window->mapDeferred) sendAboveRequest(static_cast<Window>(native), topmost);
  flush();
}

void X11Backend::moveWindow(NativeWindow native, int x, int y) {
  constexpr int kFarOut = 1 << 20;  // keeps the product in range; no screen is this large
  if (OwnWindow* window = own(native)) {
    window->defaultPlace = false;
    window->followsWorkArea = false;
  }
  moveNative(native, std::clamp(x, -kFarOut, kFarOut) * scale_, std::clamp(y, -kFarOut, kFarOut) * scale_);
}

void X11Backend::moveNative(NativeWindow native, int x, int y) {
  OwnWindow* window = own(native);
  if (window == nullptr) return;
  if (window->kind == WindowKind::Dialog || window->kind == WindowKind::MessageBox) {
    POINT inside = keptOnScreen(*window, x, y);
    x = inside.x;
    y = inside.y;
  }
  window->x = x;
  window->y = y;
  if (panelHolds(static_cast<Window>(native))) return;  // the panel places it
  // An icon not mapped yet goes out configured at its map, in one request.
  if (window->kind == WindowKind::Icon && (!window->mapped || window->mapDeferred)) return;
  XMoveWindow(display_, static_cast<Window>(native), x, y);
  flush();
}

void X11Backend::present(NativeWindow native, const Surface& surface) {
  OwnWindow* window = own(native);
  int width = surface.deviceWidth();
  int height = surface.deviceHeight();
  if (window == nullptr || width <= 0 || height <= 0 ||
      surface.pixels.size() < static_cast<std::size_t>(width) * height)
    return;
  Window id = static_cast<Window>(native);
  if (panelTakesPresent(id, surface)) return;
  // Rows the surface did not write since the showing that made `pixels` equal to it
  // hold what they held then: only its changed rows are compared.
  int scanTop = 0;
  int scanEnd = height;
  if (window->syncedSurface == &surface && window->syncedShowings == surface.showings &&
      width == window->width && height == window->height) {
    scanTop = std::clamp(surface.changedTop, 0, height);
    scanEnd = std::clamp(surface.changedBottom, scanTop, height);
  }
  if (width != window->width || height != window->height) {
    destroyImage(*window);
    window->width = std::min(width, 8192);
    window->height = std::min(height, 8192);
    window->image = createImage(display_, visual_, *window);
    window->unpainted = true;
    writeSizeHints(id, *window);
    if (window->kind != WindowKind::Icon || (window->mapped && !window->mapDeferred))
      XResizeWindow(display_, id, window->width, window->height);
  }
  // The server keeps what it was sent until an exposure asks again, so only the band of
  // rows that changed is sent (a keystroke in a dialog changes a few rows of one field).
  // The band is found from its two ends; the rows between them go out anyway.
  const std::size_t rowBytes = static_cast<std::size_t>(window->width) * sizeof(std::uint32_t);
  auto rowChanged = [&](int row) {
    return std::memcmp(&window->pixels[static_cast<std::size_t>(row) * window->width],
                       &surface.pixels[static_cast<std::size_t>(row) * width], rowBytes) != 0;
  };
  scanEnd = std::min(scanEnd, window->height);
  int firstChanged = scanTop;
  while (firstChanged < scanEnd && !rowChanged(firstChanged)) ++firstChanged;
  if (firstChanged >= scanEnd) firstChanged = -1;
  int lastChanged = scanEnd - 1;
  if (firstChanged >= 0) {
    // From the bottom a block of rows at a time (one comparison of the block), then row
    // by row inside the block that differs.
    constexpr int kBlockRows = 8;
    while (window->width == width && lastChanged - kBlockRows >= firstChanged) {
      const std::size_t from = static_cast<std::size_t>(lastChanged - kBlockRows + 1);
      if (std::memcmp(&window->pixels[from * width], &surface.pixels[from * width],
                      rowBytes * kBlockRows) != 0)
        break;
      lastChanged -= kBlockRows;
    }
    while (lastChanged > firstChanged && !rowChanged(lastChanged)) --lastChanged;
    if (window->width == width) {  // the band is one block in both
      std::memcpy(&window->pixels[static_cast<std::size_t>(firstChanged) * width],
                  &surface.pixels[static_cast<std::size_t>(firstChanged) * width],
                  rowBytes * static_cast<std::size_t>(lastChanged - firstChanged + 1));
    } else {
      for (int row = firstChanged; row <= lastChanged; ++row)
        std::memcpy(&window->pixels[static_cast<std::size_t>(row) * window->width],
                    &surface.pixels[static_cast<std::size_t>(row) * width], rowBytes);
    }
  }
  // The caller counts this showing once it returns (presentWindow).
  window->syncedSurface = &surface;
  window->syncedShowings = surface.showings + 1;
  if (window->unpainted) {
    repaint(id, *window);
  } else if (firstChanged >= 0 && window->image != nullptr) {
    XPutImage(display_, id, DefaultGC(display_, screen_), window->image, 0, firstChanged, 0,
              firstChanged, window->width, lastChanged - firstChanged + 1);
    flush();
  }
}

void X11Backend::repaint(Window id, OwnWindow& window) {
  if (window.image == nullptr) return;
  window.unpainted = false;
  if (window.kind == WindowKind::Icon && !window.pixels.empty() && window.pixels.back() != window.background) {
    window.background = window.pixels.back();
    XSetWindowBackground(display_, id, window.background);
    XClearWindow(display_, id);
  }
  XPutImage(display_, id, DefaultGC(display_, screen_), window.image, 0, 0, 0, 0,
            window.width, window.height);
  flush();
}

}  // namespace platform
