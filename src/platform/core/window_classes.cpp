// Window classes and their extra words. A class's extra bytes are shared by all windows
// of the class; the program keeps two 16-bit words there. In a session of several
// instances the first instance's class and its extra bytes are the session's
// (session/session.h): a later instance takes the class over on its first CreateWindow
// and reads and writes the same bytes.
#include "platform/core/window_manager.h"
#include "platform/session/session.h"

namespace platform {
namespace {

// The table is keyed by lower-case name, so the window's class name is folded before the lookup.
// The result is null for another program's window and for an own window whose class has no entry.
WindowClass* classOfWindow(HWND window) {
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return nullptr;
  auto it = windowManager().classes.find(lowerAscii(w->className));
  return it == windowManager().classes.end() ? nullptr : &it->second;
}

// The extra bytes a window's class words live in: the session's or the class's own.
std::uint8_t* classExtraOf(HWND window, std::size_t* size) {
  WindowClass* c = classOfWindow(window);
  if (c == nullptr) return nullptr;
  // The session's shared bytes win over the process's own block. `size` belongs to whichever block
  // is returned, so callers check their offsets against it and not against the class's
  // `cbClsExtra`.
  if (std::uint8_t* shared = session::sharedClassExtra(c->name, size)) return shared;
  *size = c->extra.size();
  return c->extra.data();
}

}  // namespace

// An adopted class is stored under the same key, so the next lookup ends at the first `find`. The
// returned pointer survives later insertions, as std::map does not move its elements, but not
// UnregisterClass or a reset of the manager.
WindowClass* findClass(const std::string& name) {
  auto& classes = windowManager().classes;
  std::string key = lowerAscii(name);
  auto it = classes.find(key);
  if (it != classes.end()) return &it->second;
  WNDCLASS fields;
  std::string registeredName;
  if (!session::adoptClass(name, &fields, &registeredName)) return nullptr;
  WindowClass& c = classes[key];
  c.name = registeredName;
  c.fields = fields;
  c.extra.assign(static_cast<std::size_t>(fields.cbClsExtra), 0);
  return &c;
}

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
  // Names that differ in case alone collide: after "Clock", registering "CLOCK" fails. A class
  // that findClass took over from the session counts as registered here too.
  if (classes.count(key) != 0) return 0;
  platform::WindowClass& c = classes[key];
  c.name = windowClass->lpszClassName;
  c.fields = *windowClass;
  // The caller's strings need not outlive this call, so their pointers are dropped. The name lives
  // on in `c.name`, and GetClassInfo fills the field from there.
  c.fields.lpszClassName = nullptr;
  c.fields.lpszMenuName = nullptr;
  c.extra.assign(static_cast<std::size_t>(windowClass->cbClsExtra), 0);
  platform::session::publishClass(c.name, c.fields);
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  if (className == nullptr) return FALSE;
  auto& wm = windowManager();
  std::string key = platform::lowerAscii(className);
  if (wm.classes.count(key) == 0) return FALSE;
  // A class stays as long as one of our windows carries its name, because class words, icon and
  // brush are looked up by that name on each use.
  for (auto& [handle, window] : wm.windows) {
    if (window->own && platform::lowerAscii(window->className) == key) return FALSE;
  }
  platform::session::withdrawClass(key);
  wm.classes.erase(key);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* windowClass) {
  if (className == nullptr || windowClass == nullptr) return FALSE;
  auto& classes = windowManager().classes;
  auto it = classes.find(platform::lowerAscii(className));
  if (it == classes.end()) return FALSE;
  *windowClass = it->second.fields;
  // This points into the class table and is valid until the class is unregistered or the manager
  // is reset.
  windowClass->lpszClassName = it->second.name.c_str();
  return TRUE;
}

WORD GetClassWord(HWND window, int offset) {
  std::size_t size = 0;
  std::uint8_t* extra = platform::classExtraOf(window, &size);
  // Both bytes of the word must fit: with 4 extra bytes, offsets 0 to 2 pass and 3 is refused.
  if (extra == nullptr || offset < 0 || static_cast<std::size_t>(offset) + 2 > size) return 0;
  platform::session::lockWords();
  platform::session::clearWordOfDeadWriter(extra, offset);
  // The low byte comes first: bytes 0x34, 0x12 read as 0x1234. The lock spans both reads, so a
  // SetClassWord elsewhere in the session cannot change one half in between.
  WORD value = static_cast<WORD>(extra[offset] | (extra[offset + 1] << 8));
  platform::session::unlockWords();
  return value;
}

WORD SetClassWord(HWND window, int offset, WORD value) {
  std::size_t size = 0;
  std::uint8_t* extra = platform::classExtraOf(window, &size);
  if (extra == nullptr || offset < 0 || static_cast<std::size_t>(offset) + 2 > size) return 0;
  platform::session::lockWords();
  platform::session::clearWordOfDeadWriter(extra, offset);
  // Read after the clearing step and under the same lock, so the value returned and the one noted
  // with the session are exactly what this write replaces.
  WORD old = static_cast<WORD>(extra[offset] | (extra[offset + 1] << 8));
  extra[offset] = static_cast<std::uint8_t>(value & 0xFF);
  extra[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  platform::session::noteClassWordWrite(offset, old, value);
  platform::session::unlockWords();
  return old;
}

// Lets the program hold the lock around several calls, so that reading a word and then writing it
// is one step for the other instances. It must be paired with UnlockClassWords; the window
// argument is not used.
void LockClassWords(HWND) { platform::session::lockWords(); }

void UnlockClassWords(HWND) { platform::session::unlockWords(); }
