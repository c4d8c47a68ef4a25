// The message queue. SendMessage calls the window procedure at once (re-entrantly, as
// deep as the program nests); PostMessage queues. GetMessage hands out posted messages
// first, then WM_QUIT, then a waiting timer message, and otherwise asks the backend to
// wait for input.
#include "platform/kernel/profile_batch.h"
#include "platform/core/keyboard_state.h"
#include "platform/core/popup_menu.h"
#include "platform/core/window_access.h"
#include "platform/core/timers.h"
#include "platform/core/window_manager.h"
#include "platform/session/session.h"

namespace platform {
namespace {

// Mouse and keyboard input to a disabled window is dropped here, before any procedure
// sees it (a modal box disables its owner).
bool isUserInput(UINT message) {
  return (message >= WM_KEYDOWN && message <= WM_CHAR) ||
         (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) ||
         (message >= WM_NCLBUTTONDOWN && message <= WM_NCRBUTTONUP);
}

}  // namespace
}  // namespace platform

using platform::backend;
using platform::windowManager;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  platform::Window* w = windowManager().findOwn(window);
  if (w == nullptr || w->procedure == nullptr) return 0;
  WindowProcedure procedure = w->procedure;
  // The profile writes the procedure makes reach the file together when it returns.
  platform::ProfileWriteScope profileWrites;
  return procedure(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != 0 && windowManager().findOwn(window) == nullptr) {
    // Another instance's window: to its queue, or lost if that instance has ended.
    if (platform::session::isOtherInstancesHandle(window)) {
      return platform::session::postToOtherInstance(window, message, wParam, lParam) ? TRUE
                                                                                     : FALSE;
    }
    return FALSE;
  }
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(backend().nowMs());
  windowManager().queue.push_back(msg);
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  if (msg == nullptr) return FALSE;
  platform::WindowManager& wm = windowManager();
  for (;;) {
    if (wm.queue.empty()) platform::session::receivePosted(wm.queue);
    if (!wm.queue.empty()) {
      *msg = wm.queue.front();
      wm.queue.pop_front();
      platform::noteKeyMessage(*msg);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    if (wm.quitPending) {
      wm.quitPending = false;
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(wm.quitCode);
      return FALSE;
    }
    // One reading of the clock decides which timers are due and stamps the message.
    const std::int64_t nowMs = backend().nowMs();
    if (platform::updateTimers(nowMs) && backend().consumeTimerRelease() &&
        platform::takeWaitingTimer(msg, nowMs)) {
      return TRUE;
    }
    // Nothing kept waits for the user: what was written is on disk before the wait.
    backend().beforeWait();
    platform::flushProfileWrites();
    backend().waitForInput(platform::nextTimerDueMs());
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == 0) return 0;
  platform::Window* w = windowManager().findOwn(msg->hwnd);
  if (w == nullptr) return 0;
  if (!w->enabled && platform::isUserInput(msg->message)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  windowManager().quitPending = true;
  windowManager().quitCode = exitCode;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(window, WM_CLOSE, 0, 0);
          return 0;
        case SC_RESTORE:
          // An icon opens only when its procedure agrees.
          if (IsIconic(window) && SendMessage(window, WM_QUERYOPEN, 0, 0) != 0) {
            ShowWindow(window, SW_RESTORE);
          }
          return 0;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_MOVE:
          if (IsIconic(window) && IsWindowVisible(window))
            backend().startIconMove(platform::nativeForHandle(window));
          return 0;
        default:
          return 0;
      }
    case WM_NCLBUTTONDBLCLK:
      if (IsIconic(window)) SendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      return 0;
    case WM_NCRBUTTONUP:
      // A right click on an icon opens its system menu at the pointer (lParam is on the
      // screen); not while a modal box has disabled the window.
      if (IsIconic(window) && IsWindowEnabled(window)) {
        POINT at{static_cast<std::int16_t>(lParam & 0xFFFF),
                 static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
        platform::trackSystemMenu(window, at);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
      return 1;
    default:
      return 0;
  }
}
