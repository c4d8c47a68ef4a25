// The real desktop: the Backend on Xlib with EWMH. To understand it, start at
// waitForInput (x11_wait.cpp), which sleeps on the X connection and a timerfd and feeds
// each X event through the handler table of x11_events.cpp.
//
// Implemented: our own top-level windows (the icon: unframed, never focused by a map or
// a click; dialogs and message boxes: framed, focusable; popups: override-redirect, with
// the pointer and keyboard grabbed while shown), presenting their pixels with XPutImage,
// clicks on the icon as WM_NC* messages (left and right button), dragging the icon,
// clicks and keys on the other windows, close requests, titles of any window (UTF-8),
// active window, iconic state, activation, the bell and the phase-locked timer wake-up.
//
// Files: x11_backend.cpp (opening, time, readings, bell, sound), x11_wait.cpp,
// x11_events.cpp, x11_pointer.cpp (clicks, drags, popup grabs), x11_own_windows.cpp,
// x11_titles.cpp, x11_desktop.cpp.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/x11/x11_atoms.h"
#include "platform/win16.h"

namespace platform {

// Where the backend sends the messages input turns into (the window manager's queue in
// the program; a recorder in tests).
using MessagePoster = std::function<void(NativeWindow, UINT, WPARAM, LPARAM)>;
// Where the backend says that the user dragged the icon to a new place (the top left
// corner on the screen).
using IconMover = std::function<void(NativeWindow, int x, int y)>;

struct OwnWindow {
  WindowKind kind = WindowKind::Other;
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool mapped = false;  // asked to be shown
  bool topmost = false;
  std::vector<std::uint32_t> pixels;  // the last surface presented, 0x00RRGGBB
  XImage* image = nullptr;            // over `pixels`
};

class X11Backend final : public Backend {
 public:
  // Opens the display named by $DISPLAY; null with the reason in *error when it cannot.
  static std::unique_ptr<X11Backend> open(std::string* error, MessagePoster poster,
                                          IconMover mover = {});
  ~X11Backend() override;

  std::int64_t nowMs() override;
  void waitForInput(std::int64_t deadlineMs) override;
  bool consumeTimerRelease() override { return true; }

  std::uint64_t freeMemoryBytes() override;
  int freeResourcesPercent() override;

  NativeWindow createWindow(WindowKind kind, int width, int height) override;
  void destroyWindow(NativeWindow window) override;
  void setVisible(NativeWindow window, bool visible) override;
  void setTopmost(NativeWindow window, bool topmost) override;
  void moveWindow(NativeWindow window, int x, int y) override;
  void present(NativeWindow window, const Surface& surface) override;

  std::string title(NativeWindow window) override;
  void setTitle(NativeWindow window, const std::string& title) override;
  bool exists(NativeWindow window) override;
  bool isShown(NativeWindow window) override;
  bool isIconic(NativeWindow window) override;
  NativeWindow activeWindow() override;
  void activate(NativeWindow window) override;

  void bell() override;
  bool playSound(const std::string& label, const PcmSound& sound) override;

  // x11_instance_claim.cpp
  std::string claimFirstInstance(const std::string& token) override;
  void watchDescriptor(int fd) override { watchedFd_ = fd; }

  Display* display() const { return display_; }
  // The position of one of our windows on the screen as last reported by the server.
  POINT ownWindowPosition(NativeWindow window) const;

 private:
  using EventHandler = void (X11Backend::*)(XEvent&);
  static const EventHandler* eventHandlers();

  X11Backend(Display* display, MessagePoster poster, IconMover mover);

  // x11_events.cpp
  void dispatchPendingEvents();
  void onButtonPress(XEvent& event);
  void onButtonRelease(XEvent& event);
  void onMotionNotify(XEvent& event);
  void onKeyPress(XEvent& event);
  void onClientMessage(XEvent& event);
  void onExpose(XEvent& event);
  void onConfigureNotify(XEvent& event);
  void onMapNotify(XEvent& event);
  void onPropertyNotify(XEvent& event);
  void onSelectionRequest(XEvent& event);

  // x11_pointer.cpp
  bool popupTakesPress(const XButtonEvent& press);
  bool popupTakesRelease(const XButtonEvent& release);
  void grabForPopup();
  void releasePopup(Window window);
  void startIconPress(const XButtonEvent& press);
  bool finishIconDrag(const XButtonEvent& release);

  // x11_own_windows.cpp
  OwnWindow* own(NativeWindow window);
  void repaint(Window window, OwnWindow& own);
  void writeWindowState(Window window, const OwnWindow& own);
  void sendAboveRequest(Window window, bool above);

  bool wmPresent();
  void post(Window window, UINT message, WPARAM wParam, LPARAM lParam);

  Display* display_;
  int screen_;
  Window root_;
  Visual* visual_;
  X11Atoms atoms_;
  MessagePoster poster_;
  int timerFd_ = -1;
  int watchedFd_ = -1;         // another instance's messages arrive here
  Window claimWindow_ = None;  // owns the first instance's selection
  std::unordered_map<Window, OwnWindow> ownWindows_;
  IconMover mover_;
  // The last left press, for telling a double click.
  Window lastPressWindow_ = None;
  Time lastPressTime_ = 0;
  // A left press on the icon that may become a drag: where in the icon it was made and
  // where on the screen.
  Window pressedIcon_ = None;
  int pressX_ = 0;
  int pressY_ = 0;
  int pressRootX_ = 0;
  int pressRootY_ = 0;
  bool dragging_ = false;
  // The shown popup, whether it holds the grabs yet, and the button whose release is
  // dropped because its press dismissed a popup.
  Window popup_ = None;
  bool popupGrabbed_ = false;
  unsigned int swallowRelease_ = 0;
};

// How far the pointer must move with the button down before a press on the icon drags it.
constexpr int kDragThreshold = 4;

// The wall-clock moment (local milliseconds) to wake up at for a deadline: a deadline on
// a whole second wakes kSecondLagMs after it, so the reading made on waking falls inside
// that second whatever the clock's jitter.
constexpr std::int64_t kSecondLagMs = 30;
constexpr std::int64_t wakeupForDeadline(std::int64_t deadlineMs) {
  return deadlineMs % 1000 == 0 ? deadlineMs + kSecondLagMs : deadlineMs;
}

// Milliseconds between two presses that still make a double click.
constexpr Time kDoubleClickMs = 500;

// (y << 16) | x, as the mouse messages carry a position.
constexpr LPARAM packPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(x & 0xFFFF));
}

}  // namespace platform
