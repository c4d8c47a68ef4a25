// Pointer input. Clicks on the icon are non-client messages at screen positions (left
// and right button); a left press on it that moves further than kDragThreshold drags the
// icon instead, and its release then reports the new place rather than a click. While a
// popup is shown it holds the pointer and keyboard grabs, so that a press anywhere
// reaches it: inside it is a click, outside it dismisses the popup. "Move" from the
// icon's menu grabs both too: the icon follows the pointer and the arrow keys until a
// press or Enter drops it, and Escape puts it back.
#include <X11/keysym.h>

#include <cstdlib>

#include "platform/backend/x11/x11_backend.h"
#include "platform/core/popup_menu.h"

namespace platform {
namespace {

bool menuButton(unsigned int button) { return button == Button1 || button == Button2 || button == Button3; }

}  // namespace

void X11Backend::onButtonPress(XEvent& event) {
  const XButtonEvent& press = event.xbutton;
  // A new press means the release that was to be dropped has gone elsewhere.
  swallowRelease_ = 0;
  if (moveTakesEvent(event)) return;
  if (popupTakesPress(press)) return;
  OwnWindow* window = own(press.window);
  if (window == nullptr) return;
  // A click on the owner of a modal dialog goes to the dialog instead.
  if (window->blocked) {
    redirectActivation(press.window);
    return;
  }
  bool icon = window->kind == WindowKind::Icon;
  if (icon && press.button == Button3) {
    post(press.window, WM_NCRBUTTONDOWN, HTCAPTION, logicalPoint(press.x_root, press.y_root));
    return;
  }
  if (press.button == Button2 && !icon) {
    post(press.window, WM_MBUTTONDOWN, 0, logicalPoint(press.x, press.y));  // pastes PRIMARY
    return;
  }
  if (press.button != Button1) return;
  bool doubleClick = press.window == lastPressWindow_ && press.time - lastPressTime_ <= kDoubleClickMs;
  // A third press starts a new pair rather than making a second double click.
  lastPressWindow_ = doubleClick ? None : press.window;
  lastPressTime_ = press.time;
  if (icon) {
    startIconPress(press);
    // The icon is all caption: its clicks are non-client ones, at screen positions.
    post(press.window, doubleClick ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, HTCAPTION,
         logicalPoint(press.x_root, press.y_root));
  } else {
    // The picker's lists open a directory or choose a file on a double click.
    post(press.window, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0,
         logicalPoint(press.x, press.y));
  }
}

void X11Backend::onButtonRelease(XEvent& event) {
  const XButtonEvent& release = event.xbutton;
  if (popupTakesRelease(release)) return;
  if (moveTakesEvent(event)) return;
  OwnWindow* window = own(release.window);
  if (window == nullptr) return;
  bool icon = window->kind == WindowKind::Icon;
  if (icon && release.button == Button3) {
    post(release.window, WM_NCRBUTTONUP, HTCAPTION, logicalPoint(release.x_root, release.y_root));
    return;
  }
  if (release.button != Button1) return;
  if (!icon) {
    post(release.window, WM_LBUTTONUP, 0, logicalPoint(release.x, release.y));
    return;
  }
  // A drag is not a click.
  if (finishIconDrag(release)) return;
  post(release.window, WM_NCLBUTTONUP, HTCAPTION, logicalPoint(release.x_root, release.y_root));
}

void X11Backend::onMotionNotify(XEvent& event) {
  // Only the latest position of a series matters.
  Window window = event.xmotion.window;
  while (XCheckTypedWindowEvent(display_, window, MotionNotify, &event)) {
  }
  if (moveTakesEvent(event)) return;
  const XMotionEvent& motion = event.xmotion;
  if (window == popup_ && popup_ != None) {
    post(popup_, WM_MOUSEMOVE, 0, logicalPoint(motion.x, motion.y));
    return;
  }
  OwnWindow* record = own(window);
  if (record != nullptr && (record->kind == WindowKind::Dialog || record->kind == WindowKind::MessageBox)) {
    // A drag with the left button inside a dialog (selecting text in a field).
    if (motion.state & Button1Mask) post(window, WM_MOUSEMOVE, 1, logicalPoint(motion.x, motion.y));
    return;
  }
  if (window != pressedIcon_ || pressedIcon_ == None || !(motion.state & Button1Mask)) return;
  if (!dragging_) {
    if (std::abs(motion.x_root - pressRootX_) <= kDragThreshold * scale_ &&
        std::abs(motion.y_root - pressRootY_) <= kDragThreshold * scale_)
      return;
    dragging_ = true;
    lastPressWindow_ = None;  // nor is it the first click of a double click
  }
  moveNative(window, motion.x_root - pressX_, motion.y_root - pressY_);
}

void X11Backend::startIconPress(const XButtonEvent& press) {
  // In a tray the icon stays where the tray put it.
  pressedIcon_ = panelHolds(press.window) ? None : press.window;
  pressX_ = press.x;
  pressY_ = press.y;
  pressRootX_ = press.x_root;
  pressRootY_ = press.y_root;
  dragging_ = false;
}

bool X11Backend::finishIconDrag(const XButtonEvent& release) {
  bool dragged = dragging_ && release.window == pressedIcon_;
  pressedIcon_ = None;
  dragging_ = false;
  if (!dragged) return false;
  int x = release.x_root - pressX_;
  int y = release.y_root - pressY_;
  moveNative(release.window, x, y);
  if (mover_) mover_(release.window, toLogical(x), toLogical(y));
  return true;
}

bool X11Backend::popupTakesPress(const XButtonEvent& press) {
  if (popup_ == None) return false;
  if (!menuButton(press.button)) return true;  // the wheel does nothing under a menu
  OwnWindow* popup = own(popup_);
  bool inside = popup != nullptr && press.window == popup_ && press.x >= 0 && press.y >= 0 &&
                press.x < popup->width && press.y < popup->height;
  if (inside) {
    if (press.button == Button1) post(popup_, WM_LBUTTONDOWN, 0, logicalPoint(press.x, press.y));
    return true;
  }
  // Outside (on another window of ours too): the menu closes, and the rest of this click
  // must not reach the window under the pointer.
  post(popup_, kPopupDismissMessage, 0, 0);
  swallowRelease_ = press.button;
  return true;
}

bool X11Backend::popupTakesRelease(const XButtonEvent& release) {
  if (swallowRelease_ != 0 && release.button == swallowRelease_) {
    swallowRelease_ = 0;
    return true;
  }
  if (popup_ == None) return false;
  // Either button chooses, as long as it is let go over the popup.
  if (release.window == popup_ && (release.button == Button1 || release.button == Button3))
    post(popup_, WM_LBUTTONUP, 0, logicalPoint(release.x, release.y));
  return true;
}

void X11Backend::grabForPopup() {
  if (popup_ == None || popupGrabbed_) return;
  int pointer = XGrabPointer(display_, popup_, True,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (pointer != GrabSuccess) return;
  int keyboard = XGrabKeyboard(display_, popup_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard != GrabSuccess) {
    XUngrabPointer(display_, CurrentTime);
    return;
  }
  popupGrabbed_ = true;
}

void X11Backend::releasePopup(Window window) {
  if (window != popup_ || popup_ == None) return;
  if (popupGrabbed_) {
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
  }
  popup_ = None;
  popupGrabbed_ = false;
  flush();
}

}  // namespace platform

namespace platform {

void X11Backend::startIconMove(NativeWindow native) {
  OwnWindow* window = own(native);
  if (window == nullptr || window->kind != WindowKind::Icon || !window->mapped || movingIcon_ != 0)
    return;
  Window icon = static_cast<Window>(native);
  movingIcon_ = icon;
  moveGrabbed_ = false;
  moveStartX_ = window->x;
  moveStartY_ = window->y;
  // The pointer goes to the middle of the icon, which then hangs from it.
  moveOffsetX_ = window->width / 2;
  moveOffsetY_ = window->height / 2;
  pressedIcon_ = 0;
  dragging_ = false;
  XWarpPointer(display_, None, icon, 0, 0, 0, 0, moveOffsetX_, moveOffsetY_);
  grabForMove();
  flush();
}

void X11Backend::grabForMove() {
  if (movingIcon_ == 0 || moveGrabbed_) return;
  int pointer = XGrabPointer(display_, movingIcon_, False,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (pointer != GrabSuccess) return;
  if (XGrabKeyboard(display_, movingIcon_, False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
      GrabSuccess) {
    XUngrabPointer(display_, CurrentTime);
    return;
  }
  moveGrabbed_ = true;
}

bool X11Backend::moveTakesEvent(XEvent& event) {
  if (movingIcon_ == 0) return false;
  switch (event.type) {
    case MotionNotify:
      moveNative(movingIcon_, event.xmotion.x_root - moveOffsetX_,
                 event.xmotion.y_root - moveOffsetY_);
      return true;
    case ButtonPress:
      // Dropped where it is: it has followed every move of the pointer.
      swallowRelease_ = event.xbutton.button;  // the drop's release is no click
      endIconMove(true);
      return true;
    case ButtonRelease:
      return true;
    case KeyPress: {
      KeySym key = XLookupKeysym(&event.xkey, 0);
      int step = kMoveKeyStep * scale_;
      int dx = key == XK_Left ? -step : key == XK_Right ? step : 0;
      int dy = key == XK_Up ? -step : key == XK_Down ? step : 0;
      if (key == XK_Escape) {
        endIconMove(false);
      } else if (key == XK_Return || key == XK_KP_Enter) {
        endIconMove(true);
      } else if (dx != 0 || dy != 0) {
        OwnWindow* window = own(movingIcon_);
        if (window != nullptr) moveNative(movingIcon_, window->x + dx, window->y + dy);
        // The pointer goes along, so that it still holds the icon where it did.
        XWarpPointer(display_, None, None, 0, 0, 0, 0, dx, dy);
      }
      return true;
    }
    default:
      return false;
  }
}

void X11Backend::endIconMove(bool drop) {
  Window icon = movingIcon_;
  movingIcon_ = 0;
  if (moveGrabbed_) {
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
  }
  moveGrabbed_ = false;
  OwnWindow* window = own(icon);
  if (window == nullptr) return;
  if (drop) {
    if (mover_) mover_(icon, toLogical(window->x), toLogical(window->y));
  } else {
    moveNative(icon, moveStartX_, moveStartY_);
  }
  flush();
}

}  // namespace platform
