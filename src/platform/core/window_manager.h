// The window manager's state: classes, windows (ours and other programs' as seen through
// the backend), menus, the message queue and timers. One instance per process, reset
// whenever a backend is installed. Internal to the platform core.
//
// Start reading at windows.cpp (CreateWindow) and messages.cpp (GetMessage): every
// message loop, the program's and the modal ones, goes through GetMessage, which asks
// the backend for input when nothing is queued.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/handle_allocator.h"
#include "platform/pixels/surface.h"
#include "platform/win16.h"

namespace platform {

struct WindowClass {
  std::string name;
  WNDCLASS fields;  // lpszClassName points at `name`
  std::vector<std::uint8_t> extra;
};

struct MenuItem {
  UINT id = 0;
  std::string text;
  UINT flags = 0;  // MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
};

struct Menu {
  std::vector<MenuItem> items;
};

struct Window {
  HWND handle = 0;
  NativeWindow native = 0;
  bool own = false;
  WindowKind kind = WindowKind::Other;
  // Own windows only.
  std::string className;
  WindowProcedure procedure = nullptr;
  std::string title;
  DWORD style = 0;
  HWND parent = 0;
  HINSTANCE instance = 0;
  bool visible = false;
  bool iconic = false;
  bool topmost = false;
  bool enabled = true;
  RECT normalRect;  // the whole window, frame included
  // How far the client area lies inside normalRect on each side: the frame and caption a
  // dialog or message box is drawn with. Zero for windows without a frame of ours. The
  // surface holds the client area only.
  RECT frameInsets;
  POINT minPosition;
  // Nothing has placed the icon yet: the desktop may put it where its default place
  // fits best (its work area, its frames).
  bool minPositionIsDefault = true;
  HMENU systemMenu = 0;
  HFONT font = 0;  // a control's font: the one a DC on it starts with
  Surface surface;
};

struct Timer {
  HWND window = 0;
  UINT id = 0;
  std::int64_t periodMs = 0;
  std::int64_t nextDueMs = 0;
  bool waiting = false;
};

class WindowManager {
 public:
  std::map<std::string, WindowClass> classes;  // key: lower-case name
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::unordered_map<NativeWindow, HWND> byNative;
  std::unordered_map<HMENU, Menu> menus;
  std::deque<MSG> queue;
  std::vector<Timer> timers;
  std::vector<HWND> messageBoxes;  // open boxes, innermost last
  bool quitPending = false;
  int quitCode = 0;
  bool timersFail = false;
  HandleAllocator windowHandles;
  HandleAllocator menuHandles;

  Window* find(HWND handle);
  Window* findOwn(HWND handle);
  HWND newHandle();
  HMENU newMenuHandle();
  // Drops the window and its system menu and gives their handles back.
  void forget(HWND handle);
};

WindowManager& windowManager();
// The class of that name, taken over from the session's first instance when this
// process has not registered it; null when there is none.
WindowClass* findClass(const std::string& name);
void resetWindowManager();

std::string lowerAscii(const std::string& text);

// Where the desktop puts an icon whose place the program has not chosen: near the bottom
// left corner of the screen ((16, 704) on a 1024 x 768 one).
POINT defaultIconPosition();

}  // namespace platform
