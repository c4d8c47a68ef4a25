// What makes a dialog or message box a proper dialog window for the window manager: it is
// a modal dialog (_NET_WM_STATE_MODAL, of the dialog type), transient for the window that
// opened it (so it stays above it and gets no taskbar entry of its own), or for the
// program's group (its leader window) when that window is hidden; it keeps the size of its template unless it has a sizing frame, and is
// placed where the program put it (USPosition, set at creation), moved inside the screen
// where that place would hide part of it. Its frame offers what a dialog's does: a title
// bar, moving, the close button (which the dialog takes as a close request) and sizing
// for a sizing frame, but no minimize or maximize buttons (a manager that draws them
// anyway can iconify it: the next start of the program brings it back).
//
// While a dialog is modal its owner is disabled and never keeps the activation: a click
// on the owner, the input focus given to it or the manager making it the active window
// activate the top modal dialog instead, as the classic desktop did, so the keyboard
// always reaches the dialog that waits for it.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/backend/screen_scale.h"
#include "platform/backend/x11/x11_backend.h"
#include "platform/backend/x11/x11_properties.h"

namespace platform {
namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr long kFunctionResize = 2, kFunctionMove = 4, kFunctionClose = 32;
constexpr long kDecorBorder = 2, kDecorResizeHandles = 4, kDecorTitle = 8;

// Room left for the manager's frame when keeping a dialog on the screen: about what the
// simulated desktop draws around a dialog (a 4-pixel frame, a 20-pixel caption bar).
constexpr int kFrameAllowanceX = 8;
constexpr int kFrameAllowanceY = 28;

}  // namespace

void X11Backend::setDialogFrame(NativeWindow native, NativeWindow owner, bool resizable) {
  OwnWindow* window = own(native);
  if (window == nullptr) return;
  Window id = static_cast<Window>(native);
  // A hidden owner (the icon while "No Desktop Icon" holds) cannot hold a dialog up: the
  // dialog is then transient for the program's group, named by its leader window (the
  // root when there is none, as ICCCM has it).
  OwnWindow* opener = own(owner);
  Window group = leader_ != None ? leader_ : root_;
  XSetTransientForHint(display_, id,
                       opener != nullptr && opener->mapped ? static_cast<Window>(owner) : group);
  window->modal = true;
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
  const long motif[5] = {kMotifFunctions | kMotifDecorations,
                         kFunctionMove | kFunctionClose | (resizable ? kFunctionResize : 0),
                         kDecorBorder | kDecorTitle | (resizable ? kDecorResizeHandles : 0), 0, 0};
  XChangeProperty(display_, id, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  flush();
}

void X11Backend::setEnabled(NativeWindow native, bool enabled) {
  OwnWindow* window = own(native);
  if (window == nullptr || window->blocked == !enabled) return;
  window->blocked = !enabled;
  blockedWindows_ += window->blocked ? 1 : -1;
}

Window X11Backend::topModal() const {
  Window top = 0;
  std::uint64_t order = 0;
  for (const auto& [id, window] : ownWindows_) {
    if (window.modal && window.mapped && !window.blocked && window.shownOrder > order) {
      top = id;
      order = window.shownOrder;
    }
  }
  return top;
}

void X11Backend::redirectActivation(Window window) {
  const OwnWindow* record = own(window);
  if (record == nullptr || !record->blocked) return;
  Window top = topModal();
  if (top != 0 && top != window) raiseToFront(top);
}

// Mapped again (which brings an iconic window back, ICCCM 4.1.4), raised and activated,
// and given the input focus: a manager that already takes it for the active window
// (jwm, while the focus was put on its owner past it) does nothing on the request. An
// iconic window cannot take the focus yet; the error is dropped quietly.
void X11Backend::raiseToFront(Window window) {
  XMapRaised(display_, window);
  activate(window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  flush();
}

// Every dialog of the chain comes back (a manager iconifies a dialog's transients with
// it), lowest first, and the top one is activated.
void X11Backend::bringDialogsToFront() {
  Window top = topModal();
  if (top == 0) return;
  std::vector<std::pair<std::uint64_t, Window>> shown;
  for (const auto& [id, window] : ownWindows_) {
    if (window.modal && window.mapped && id != top) shown.emplace_back(window.shownOrder, id);
  }
  std::sort(shown.begin(), shown.end());
  for (const auto& [order, id] : shown) XMapRaised(display_, id);
  raiseToFront(top);
}

void X11Backend::onFocusIn(XEvent& event) {
  if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) return;
  redirectActivation(event.xfocus.window);
}

// The part of the screen windows are placed in: the manager's work area (its first
// desktop's) when it publishes one, else the screen less the edges docks reserve.
XRectangle X11Backend::workArea() {
  XRectangle area{0, 0, static_cast<unsigned short>(DisplayWidth(display_, screen_)),
                  static_cast<unsigned short>(DisplayHeight(display_, screen_))};
  // Until the first map, the last reading (watchStruts reads it again on every change).
  auto values = workAreaHeld_ ? heldWorkArea_
                              : readLongProperty(display_, root_, citizen_.netWorkarea, XA_CARDINAL);
  if (values && values->size() >= 4 && (*values)[2] > 0 && (*values)[3] > 0) {
    area.x = static_cast<short>((*values)[0]);
    area.y = static_cast<short>((*values)[1]);
    area.width = static_cast<unsigned short>((*values)[2]);
    area.height = static_cast<unsigned short>((*values)[3]);
  } else if (strutWatch_ && strutsArea_.width > 0 && strutsArea_.height > 0) {
    area = strutsArea_;
  }
  return area;
}

// A dialog or box centred over an icon near the screen's edge would stand partly off the
// screen, its buttons out of reach; window managers move such a window inside, and so do
// we. Its top left corner wins when it is larger than the area.
POINT X11Backend::keptOnScreen(const OwnWindow& window, int x, int y) {
  XRectangle area = workArea();
  int right = area.x + area.width - (window.width + kFrameAllowanceX * scale_);
  int bottom = area.y + area.height - (window.height + kFrameAllowanceY * scale_);
  return POINT{std::max<int>(area.x, std::min(x, right)), std::max<int>(area.y, std::min(y, bottom))};
}

void X11Backend::fitScaleTo(int width, int height) {
  if (scale_ <= 1 || !ownWindows_.empty()) return;  // every window keeps one factor
  XRectangle area = workArea();
  scale_ = scaleThatFits(scale_, width, height, area.width, area.height, kFrameAllowanceX,
                         kFrameAllowanceY);
}

void X11Backend::screenSize(int* width, int* height) {
  *width = DisplayWidth(display_, screen_) / scale_;
  *height = DisplayHeight(display_, screen_) / scale_;
}

RECT X11Backend::desktopWorkArea() {
  XRectangle area = workArea();
  int left = (area.x + scale_ - 1) / scale_;
  int top = (area.y + scale_ - 1) / scale_;
  return RECT{left, top, (area.x + area.width) / scale_, (area.y + area.height) / scale_};
}

}  // namespace platform
