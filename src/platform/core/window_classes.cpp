// Window classes and their extra words. A class's extra bytes are shared by all windows
// of the class; the program keeps two 16-bit words there.
#include "platform/core/window_manager.h"

namespace platform {
namespace {

WindowClass* classOfWindow(HWND window) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return nullptr;
  auto it = windowManager().classes.find(lowerAscii(w->className));
  return it == windowManager().classes.end() ? nullptr : &it->second;
}

}  // namespace
}  // namespace platform

using platform::windowManager;

ATOM RegisterClass(const WNDCLASS* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName[0] == '\0' ||
      windowClass->cbClsExtra < 0 || windowClass->cbClsExtra > 40) {
    return 0;
  }
  auto& classes = windowManager().classes;
  std::string key = platform::lowerAscii(windowClass->lpszClassName);
  if (classes.count(key) != 0) return 0;
  platform::WindowClass& c = classes[key];
  c.name = windowClass->lpszClassName;
  c.fields = *windowClass;
  c.fields.lpszClassName = nullptr;
  c.fields.lpszMenuName = nullptr;
  c.extra.assign(static_cast<std::size_t>(windowClass->cbClsExtra), 0);
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  auto& wm = windowManager();
  std::string key = platform::lowerAscii(className);
  if (wm.classes.count(key) == 0) return FALSE;
  for (auto& [handle, window] : wm.windows) {
    if (window->own && platform::lowerAscii(window->className) == key) return FALSE;
  }
  wm.classes.erase(key);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* windowClass) {
  if (className == nullptr || windowClass == nullptr) return FALSE;
  auto& classes = windowManager().classes;
  auto it = classes.find(platform::lowerAscii(className));
  if (it == classes.end()) return FALSE;
  *windowClass = it->second.fields;
  windowClass->lpszClassName = it->second.name.c_str();
  return TRUE;
}

WORD GetClassWord(HWND window, int offset) {
  platform::WindowClass* c = platform::classOfWindow(window);
  if (c == nullptr || offset < 0 || static_cast<std::size_t>(offset) + 2 > c->extra.size()) {
    return 0;
  }
  return static_cast<WORD>(c->extra[offset] | (c->extra[offset + 1] << 8));
}

WORD SetClassWord(HWND window, int offset, WORD value) {
  platform::WindowClass* c = platform::classOfWindow(window);
  if (c == nullptr || offset < 0 || static_cast<std::size_t>(offset) + 2 > c->extra.size()) {
    return 0;
  }
  WORD old = static_cast<WORD>(c->extra[offset] | (c->extra[offset + 1] << 8));
  c->extra[offset] = static_cast<std::uint8_t>(value & 0xFF);
  c->extra[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return old;
}
