// Windows: creation and destruction, show state, titles, placement, topmost state and
// activation. Our own windows keep their state here and mirror it to a native window of
// the backend; other programs' windows are known by their native id only and every
// question about them goes to the backend.
#include <algorithm>
#include <cstring>

#include "platform/core/own_windows.h"
#include "platform/core/popup_menu.h"
#include "platform/core/timers.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/gdi/window_frame.h"

namespace platform {
namespace {

constexpr int kDefaultX = 80;
constexpr int kDefaultY = 60;
constexpr int kMaxSurfaceSide = 4096;
constexpr int kMaxDeviceSide = 8192;  // what a display takes; at scale 2 the same bound
constexpr int kMaxScale = 8;

// Fits the surface to the window's present state. It reads `iconic`, `normalRect` and
// `frameInsets`, so these must be set before the call.
void sizeSurface(Window& w) {
  w.surface.scale = std::clamp(backend().scaleFactor(), 1, kMaxScale);
  // The bound is in unscaled units and shrinks once the scale passes 2: 4096 at scales 1 and 2,
  // 2048 at scale 4, 1024 at scale 8.
  int maxSide = std::min(kMaxSurfaceSide, kMaxDeviceSide / w.surface.scale);
  if (w.iconic) {
    w.surface.resize(kIconWindowWidth, kIconWindowHeight);
  } else {
    // `normalRect` includes the frame, the surface does not: a window 300 wide with insets of 3 on
    // either side gets a surface 294 wide. The clamp below keeps at least 1 x 1, even for an empty
    // rectangle.
    int width = w.normalRect.right - w.normalRect.left - w.frameInsets.left - w.frameInsets.right;
    int height = w.normalRect.bottom - w.normalRect.top - w.frameInsets.top - w.frameInsets.bottom;
    width = std::clamp(width, 1, maxSide);
    height = std::clamp(height, 1, maxSide);
    // Same size: the pixels stay (a dialog moved by its procedure keeps its drawing).
    if (width == w.surface.width && height == w.surface.height &&
        w.surface.pixels.size() == static_cast<std::size_t>(w.surface.deviceWidth()) *
                                       static_cast<std::size_t>(w.surface.deviceHeight())) {
      return;
    }
    w.surface.resize(width, height);
  }
}

// Picks the place by state: an icon nobody has placed is offered to the desktop as a suggestion, a
// placed icon goes exactly to `minPosition`, and an open window goes to its normal corner.
// ShowWindow can get here before an icon has a native window; makeNative then calls this again
// once there is one.
void moveNativeToPlace(Window& w) {
  if (w.iconic && w.minPositionIsDefault) {
    backend().moveToDefaultPlace(w.native, w.minPosition.x, w.minPosition.y);
  } else if (w.iconic) {
    backend().moveWindow(w.native, w.minPosition.x, w.minPosition.y);
  } else {
    backend().moveWindow(w.native, w.normalRect.left, w.normalRect.top);
  }
}

// An icon is painted afresh, since its surface was just resized or may be out of date. An open
// window just has its existing pixels sent to the backend.
void repaintFrame(HWND handle) {
  Window* w = windowManager().findOwn(handle);
  if (w == nullptr) return;
  if (w->iconic) {
    paintMinimizedWindow(handle);
  } else {
    presentWindow(handle);
  }
}

}  // namespace

// Builds the window's record, enters it in the table and, except for icons, makes the native
// window. It sends no messages; CreateWindow adds WM_CREATE and the first showing. Returns 0 when
// no handle is left.
HWND createOwnWindow(WindowKind kind, WindowProcedure procedure, const std::string& className,
                     const std::string& title, DWORD style, RECT rect, HWND parent,
                     HINSTANCE instance, RECT frameInsets) {
  WindowManager& wm = windowManager();
  HWND handle = wm.newHandle();
  if (handle == 0) return 0;
  auto window = std::make_unique<Window>();
  Window& w = *window;
  w.handle = handle;
  w.own = true;
  w.kind = kind;
  w.className = className;
  w.procedure = procedure;
  w.title = title;
  // Visibility is kept in `visible`, which starts false and changes through ShowWindow. Keeping
  // the bit here as well would let the two disagree; GetWindowLong adds it back from the flag.
  w.style = style & ~WS_VISIBLE;
  w.parent = parent;
  w.instance = instance;
  w.enabled = (style & WS_DISABLED) == 0;
  w.normalRect = rect;
  w.frameInsets = frameInsets;
  w.minPosition = defaultIconPosition();
  w.iconic = (style & WS_MINIMIZE) != 0;
  // Must follow the rectangle, the insets and the iconic flag, and precede makeNative, which takes
  // the native window's size from the surface.
  sizeSurface(w);
  // Moving the unique_ptr leaves the Window itself where it is, so `w` can still be used below.
  wm.windows.emplace(handle, std::move(window));
  // The icon's native window is made when it is first shown, so that the desktop sees
  // it at the size and place it is shown at (made 100 x 130 and then made an icon, it
  // would be placed by its first size).
  if (kind != WindowKind::Icon) makeNative(w);
  return handle;
}

// Gives the window its counterpart in the backend and passes on the title and place kept so far.
// If the backend makes none, `native` stays 0 and presentWindow does nothing for this window.
void makeNative(Window& w) {
  w.native = backend().createWindow(w.kind, w.surface.width, w.surface.height);
  if (w.native == 0) return;
  // With this entry handleForNative finds our own handle for the native id; without it the window
  // would be entered a second time as another program's.
  windowManager().byNative[w.native] = w.handle;
  backend().setTitle(w.native, w.title);
  moveNativeToPlace(w);
}

// The length in bytes of the longest start of `text` that fits in `maxBytes`, stops before the
// first NUL and splits no UTF-8 character. For the bytes 61 C3 A9 and a limit of 2, the byte after
// the cut is A9, a continuation, so the cut moves back to 1; a limit of 3 keeps all three.
std::size_t utf8CutLength(const std::string& text, std::size_t maxBytes) {
  std::size_t length = std::min(text.size(), maxBytes);
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) length = std::min(length, nul);
  // A continuation byte right after the cut means the cut splits a character.
  while (length > 0 && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  return length;
}

Surface* windowSurface(HWND window) {
  Window* w = windowManager().findOwn(window);
  return w == nullptr ? nullptr : &w->surface;
}

POINT defaultIconPosition() {
  constexpr int kFromLeft = 16;
  constexpr int kFromBottom = 64;
  int width = 0, height = 0;
  backend().screenSize(&width, &height);
  return POINT{kFromLeft, height - kFromBottom};
}

// Describes where a control draws: the dialog's surface, with the control's rectangle and font. It
// fails unless the parent is one of our windows. The surface pointer is good only while the dialog
// exists, so it should not be kept across messages.
bool controlArea(HWND control, ControlArea* area) {
  Window* w = windowManager().findOwn(control);
  if (w == nullptr || w->kind != WindowKind::Control) return false;
  Window* dialog = windowManager().findOwn(w->parent);
  if (dialog == nullptr) return false;
  *area = ControlArea{dialog->handle, &dialog->surface, w->normalRect, w->font};
  return true;
}

bool isOwnWindow(HWND window) { return windowManager().findOwn(window) != nullptr; }

HICON windowClassIcon(HWND window) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return 0;
  auto it = windowManager().classes.find(lowerAscii(w->className));
  return it == windowManager().classes.end() ? 0 : it->second.fields.hIcon;
}

HBRUSH windowClassBrush(HWND window) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return 0;
  auto it = windowManager().classes.find(lowerAscii(w->className));
  return it == windowManager().classes.end() ? 0 : it->second.fields.hbrBackground;
}

std::string windowTitle(HWND window) {
  Window* w = windowManager().find(window);
  if (w == nullptr) return {};
  return w->own ? w->title : backend().title(w->native);
}

// Does nothing while there is no native window, and then the surface is not marked as shown
// either. The marking follows the transfer to the backend.
void presentWindow(HWND window) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr || w->native == 0) return;
  backend().present(w->native, w->surface);
  w->surface.shown();
}

// `byNative` holds our windows as well as foreign ones, so an own window comes back under the
// handle it already has. For a native id seen for the first time a record with `own` false is
// entered, which findOwn refuses, so functions for own windows leave it alone.
HWND handleForNative(std::uint64_t native) {
  if (native == 0) return 0;
  WindowManager& wm = windowManager();
  auto it = wm.byNative.find(native);
  if (it != wm.byNative.end()) return it->second;
  HWND handle = wm.newHandle();
  if (handle == 0) return 0;
  auto window = std::make_unique<Window>();
  window->handle = handle;
  window->native = native;
  window->own = false;
  wm.windows.emplace(handle, std::move(window));
  wm.byNative[native] = handle;
  return handle;
}

void nativeWindowGone(std::uint64_t native) {
  WindowManager& wm = windowManager();
  auto it = wm.byNative.find(native);
  if (it == wm.byNative.end()) return;
  Window* w = wm.find(it->second);
  // Only foreign records are dropped here. An own window keeps its record until DestroyWindow,
  // which still has to send WM_DESTROY and clear its timers and queued messages.
  if (w != nullptr && !w->own) wm.forget(w->handle);
}

std::uint64_t nativeForHandle(HWND window) {
  Window* w = windowManager().find(window);
  return w == nullptr ? 0 : w->native;
}

}  // namespace platform

using platform::backend;
using platform::Window;
using platform::windowManager;
using platform::WindowKind;

// Looks the class up, in the session too if needed, creates the record, lets the procedure handle
// WM_CREATE and only then shows the window. A return of 0 means that no window is left behind.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU, HINSTANCE instance, void*) {
  if (className == nullptr) return 0;
  platform::WindowClass* windowClass = platform::findClass(className);
  if (windowClass == nullptr) return 0;
  if (x == CW_USEDEFAULT) x = platform::kDefaultX;
  if (y == CW_USEDEFAULT) y = platform::kDefaultY;
  if (width == CW_USEDEFAULT) width = 320;
  if (height == CW_USEDEFAULT) height = 240;
  // Negative sizes become an empty rectangle, so right and bottom never lie before left and top.
  RECT rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // The program's top-level windows live as desktop icons; children are controls.
  platform::WindowKind kind =
      (style & WS_CHILD) ? platform::WindowKind::Control : platform::WindowKind::Icon;
  HWND handle = platform::createOwnWindow(kind, windowClass->fields.lpfnWndProc, windowClass->name,
                                          windowName ? windowName : "", style, rect, parent,
                                          instance);
  if (handle == 0) return 0;
  // The procedure may refuse the window by returning -1. It may also destroy the window itself
  // during the message, which is why the handle is checked again before it is shown and returned.
  if (SendMessage(handle, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    return 0;
  }
  if (!IsWindow(handle)) return 0;
  // For an icon this is where the native window is made, after WM_CREATE, so a title or position
  // set by the procedure is already in place.
  if (style & WS_VISIBLE) ShowWindow(handle, (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOW);
  return handle;
}

// Lets the procedure see WM_DESTROY while the window still exists, then removes everything that
// refers to the handle, and the native window last.
BOOL DestroyWindow(HWND window) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return FALSE;
  SendMessage(window, WM_DESTROY, 0, 0);
  w = windowManager().findOwn(window);  // the procedure may have run anything
  // The procedure destroyed the window itself in a nested call, so the work is done and this still
  // counts as success.
  if (w == nullptr) return TRUE;
  // forget() gives the handle back for reuse. Timers and queued messages left under it could then
  // reach a later window with the same handle.
  platform::removeTimersOf(window);
  auto& queue = windowManager().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [window](const MSG& m) { return m.hwnd == window; }),
              queue.end());
  // Copied out first because forget() deletes the Window. By the time the backend destroys the
  // native window, its id no longer leads to a record here.
  platform::NativeWindow native = w->native;
  windowManager().forget(window);
  if (native != 0) backend().destroyWindow(native);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  Window* w = windowManager().find(window);
  if (w == nullptr) return FALSE;
  // The record of a foreign window can outlast the window until the backend reports it gone, so
  // the backend is asked.
  return w->own ? TRUE : (backend().exists(w->native) ? TRUE : FALSE);
}

// Sets the two state flags from the command, then does just the backend work that the change calls
// for. Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return FALSE;
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  bool wasIconic = w->iconic;
  switch (command) {
    case SW_HIDE:
      w->visible = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->visible = true;
      w->iconic = true;
      break;
    // There is no separate maximized state: SW_SHOWMAXIMIZED opens the window at its normal
    // rectangle.
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNOACTIVATE:
      w->visible = true;
      w->iconic = false;
      break;
    default:  // SW_SHOW, SW_SHOWNA: shown in the state it has
      w->visible = true;
      break;
  }
  // A control draws in its dialog's surface, so it needs no sizing, placing or native showing of
  // its own; it is told about a real change of visibility and nothing else.
  if (w->kind == platform::WindowKind::Control) {
    if (w->visible != (wasVisible == TRUE)) platform::controlVisibilityChanged(window);
    return wasVisible;
  }
  // Icon and open window differ in size and place. Both are settled before the window is shown, so
  // that it does not appear at the old spot first.
  if (w->iconic != wasIconic) {
    platform::sizeSurface(*w);
    platform::moveNativeToPlace(*w);
  }
  // Showing never activates: the icon takes no focus on the desktop, and boxes and
  // dialogs activate themselves explicitly.
  if (w->visible != (wasVisible == TRUE) || w->iconic != wasIconic) {
    // A first showing makes the native window here, after the surface got its final size.
    // Repeating a command that changes nothing skips this whole block and causes no repaint.
    if (w->visible && w->native == 0) platform::makeNative(*w);
    backend().setVisible(w->native, w->visible);
    if (w->visible) {
      // SetWindowPos may have changed `topmost` while there was no native window yet, so the kept
      // flag is applied at showing.
      if (w->topmost) backend().setTopmost(w->native, true);
      platform::repaintFrame(window);
    }
  }
  return wasVisible;
}

BOOL IsIconic(HWND window) {
  Window* w = windowManager().find(window);
  if (w == nullptr) return FALSE;
  if (w->own) return w->iconic ? TRUE : FALSE;
  return backend().isIconic(w->native) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  Window* w = windowManager().find(window);
  if (w == nullptr) return FALSE;
  if (w->own) return w->visible ? TRUE : FALSE;
  return backend().isShown(w->native) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = windowManager().findOwn(window);
  return (w != nullptr && w->enabled) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return FALSE;
  // TRUE means the window was disabled before. It is saved up front because WM_ENABLE below runs
  // the procedure, after which `w` must not be relied on. Setting the state it already has sends
  // no message.
  BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  bool enabled = enable != FALSE;
  if (w->enabled == enabled) return wasDisabled;
  w->enabled = enabled;
  if (w->native != 0) backend().setEnabled(w->native, enabled);
  // A control redraws itself grey or black.
  SendMessage(window, WM_ENABLE, enabled ? TRUE : FALSE, 0);
  return wasDisabled;
}

int GetWindowText(HWND window, LPSTR buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  // Titles are read every second: other programs' titles go through one kept buffer.
  static std::string foreignTitle;
  Window* w = windowManager().find(window);
  if (w != nullptr && !w->own) backend().readTitle(w->native, foreignTitle);
  static const std::string kNoTitle;
  const std::string* title = &kNoTitle;
  if (w != nullptr) title = w->own ? &w->title : &foreignTitle;
  // One byte is kept for the closing NUL: a buffer of 4 takes at most 3 bytes of text, fewer if a
  // character would be split. An unknown window yields an empty string and 0.
  std::size_t length = platform::utf8CutLength(*title, static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, title->data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Counts bytes, not characters, and stops at the first NUL as GetWindowText does; a buffer needs
// one byte more than this.
int GetWindowTextLength(HWND window) {
  std::string title = platform::windowTitle(window);
  return static_cast<int>(platform::utf8CutLength(title, title.size()));
}

void SetWindowText(HWND window, LPCSTR text) {
  Window* w = windowManager().find(window);
  if (w == nullptr) return;
  // Kept between calls so that retitling every second does not allocate.
  static std::string title;
  title.assign(text ? text : "");
  if (!w->own) {
    backend().setTitle(w->native, title);
    return;
  }
  if (w->kind == platform::WindowKind::Control) {
    // A control's text is its content: the control itself takes it (an edit field
    // resets its caret and notifies its dialog).
    platform::setControlText(window, title);
    return;
  }
  w->title = title;
  // An icon that has no native window yet gets the title from `w->title` when makeNative runs.
  backend().setTitle(w->native, title);
  if (w->visible && w->iconic) platform::paintMinimizedCaption(window);
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr || placement == nullptr) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  // A hidden icon reports SW_HIDE, not minimized. Handing that back to SetWindowPlacement is
  // harmless to its state, as SW_HIDE leaves the iconic flag alone.
  placement->showCmd = static_cast<UINT>(!w->visible ? SW_HIDE
                                                     : (w->iconic ? SW_SHOWMINIMIZED
                                                                  : SW_SHOWNORMAL));
  placement->ptMinPosition = w->minPosition;
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = w->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr || placement == nullptr) return FALSE;
  // Without the flag `ptMinPosition` is ignored, and an icon still at its default place remains
  // the desktop's to arrange.
  if (placement->flags & WPF_SETMINPOSITION) {
    w->minPosition = placement->ptMinPosition;
    w->minPositionIsDefault = false;
  }
  w->normalRect = placement->rcNormalPosition;
  // Moves before ShowWindow, which places the window itself only when it changes between icon and
  // open.
  platform::moveNativeToPlace(*w);
  ShowWindow(window, placement->showCmd);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    // No other value of `insertAfter` has an effect; order among ordinary windows is not kept
    // here.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      w->topmost = insertAfter == HWND_TOPMOST;
      backend().setTopmost(w->native, w->topmost);
    }
  }
  if (!(flags & SWP_NOMOVE)) {
    // Moving an icon leaves the normal rectangle alone, so the window later opens where it was.
    // From then on the place counts as chosen and the desktop no longer picks one.
    if (w->iconic) {
      w->minPosition = POINT{x, y};
      w->minPositionIsDefault = false;
    } else {
      int width = w->normalRect.right - w->normalRect.left;
      int height = w->normalRect.bottom - w->normalRect.top;
      w->normalRect = RECT{x, y, x + width, y + height};
    }
    platform::moveNativeToPlace(*w);
  }
  // Follows the move because right and bottom are measured from the new left and top. `cx` and
  // `cy` include the frame. An icon's size is fixed, so they are ignored for it.
  if (!(flags & SWP_NOSIZE) && !w->iconic) {
    w->normalRect.right = w->normalRect.left + std::max(cx, 0);
    w->normalRect.bottom = w->normalRect.top + std::max(cy, 0);
    platform::sizeSurface(*w);
  }
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER);
}

void GetWindowRect(HWND window, RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{};
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return;
  if (w->iconic) {
    *rect = RECT{w->minPosition.x, w->minPosition.y, w->minPosition.x + w->surface.width,
                 w->minPosition.y + w->surface.height};
  } else {
    *rect = w->normalRect;
  }
}

// For windows other than controls the surface is exactly the client area. A control's size comes
// from its rectangle instead, since it draws into its dialog's surface.
void GetClientRect(HWND window, RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{};
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return;
  if (w->kind == WindowKind::Control) {
    *rect = RECT{0, 0, w->normalRect.right - w->normalRect.left,
                 w->normalRect.bottom - w->normalRect.top};
    return;
  }
  *rect = RECT{0, 0, w->surface.width, w->surface.height};
}

// Adds the window's corner and, for an open window, the frame: with the window at (100, 50) and
// insets of 3 left and 20 top, client point (5, 5) becomes (108, 75). An unknown window has an
// empty rectangle, so the point stays as it is.
void ClientToScreen(HWND window, POINT* point) {
  if (point == nullptr) return;
  RECT rect;
  GetWindowRect(window, &rect);
  point->x += rect.left;
  point->y += rect.top;
  Window* w = windowManager().findOwn(window);
  if (w != nullptr && !w->iconic) {
    point->x += w->frameInsets.left;
    point->y += w->frameInsets.top;
  }
}

HWND GetParent(HWND window) {
  Window* w = windowManager().findOwn(window);
  return w == nullptr ? 0 : w->parent;
}

HWND GetActiveWindow() {
  // If the active window is another program's, this gives it a handle on the spot, so the caller
  // can ask for its title or state.
  HWND active = platform::handleForNative(backend().activeWindow());
  // A menu takes the keyboard, not the activation: the window active under it still is.
  if (active != 0 && active == platform::openPopupMenu()) return platform::activeUnderPopupMenu();
  return active;
}

HWND SetActiveWindow(HWND window) {
  // Must be read before activating, or the window just activated would be returned as the previous
  // one.
  HWND previous = GetActiveWindow();
  Window* w = windowManager().find(window);
  if (w != nullptr) backend().activate(w->native);
  return previous;
}


LONG GetWindowLong(HWND window, int offset) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return 0;
  constexpr int kStyleOffset = -16;
  // Offsets other than the style's give 0. The visible bit comes from the current flag, as the
  // stored style never contains it.
  return offset == kStyleOffset ? static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0))
                                : 0;
}
