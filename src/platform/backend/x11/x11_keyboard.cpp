// Keys on our windows. A key press becomes WM_KEYDOWN with the virtual key of the keys the
// dialogs use, and the text it types under the user's own layout (through the input
// method, as UTF-8) becomes one WM_CHAR per character: wParam the character's low 16
// bits, lParam the whole code point. With Alt held, a character is WM_SYSCHAR instead (a
// mnemonic). Shift and Ctrl are posted as VK_SHIFT and VK_CONTROL going down or up
// whenever their state differs from what was last posted, so GetKeyState holds for
// Shift+Tab and Ctrl+V. The icon takes no keys.
//
// A key that was already down when one of our windows got the focus is not this window's
// key: its repeats are dropped until it is released. Otherwise a key that ended one
// dialog on its press and is then held (or left down by a tool that sent its press to
// the server and its release to the window the press destroyed) would go on pressing
// every dialog that comes up after it: an Escape held that way cancels each new Settings
// dialog before it can be seen.
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend/x11/x11_backend.h"

namespace platform {
namespace {

WPARAM virtualKeyFor(KeySym key) {
  switch (key) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Page_Up: return 0x21;
    case XK_Page_Down: return 0x22;
    default: break;
  }
  if (key >= XK_a && key <= XK_z) return static_cast<WPARAM>(key - XK_a + 'A');
  if (key >= XK_A && key <= XK_Z) return static_cast<WPARAM>(key);
  if (key >= XK_0 && key <= XK_9) return static_cast<WPARAM>(key);
  return 0;
}

// The code points of a UTF-8 text; a byte that starts no valid sequence is taken as
// Latin-1.
std::vector<char32_t> codePoints(const char* text, int length) {
  std::vector<char32_t> out;
  int i = 0;
  while (i < length) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = byte >= 0xF0 && byte < 0xF8 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t c = byte & (0x7F >> extra);
    bool valid = byte < 0x80 || extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      auto next = i + k < length ? static_cast<unsigned char>(text[i + k]) : 0;
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(byte);
      ++i;
    } else {
      out.push_back(c);
      i += extra + 1;
    }
  }
  return out;
}

}  // namespace

XIC X11Backend::inputContextFor(Window window) {
  auto found = inputContexts_.find(window);
  if (found != inputContexts_.end()) return found->second;
  if (!inputMethodTried_) {
    inputMethodTried_ = true;
    XSetLocaleModifiers("");
    inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  }
  XIC context = nullptr;
  if (inputMethod_ != nullptr) {
    context = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                        XNClientWindow, window, XNFocusWindow, window, nullptr);
  }
  inputContexts_[window] = context;
  return context;
}

void X11Backend::forgetInputContext(Window window) {
  auto found = inputContexts_.find(window);
  if (found == inputContexts_.end()) return;
  if (found->second != nullptr) XDestroyIC(found->second);
  inputContexts_.erase(found);
}

void X11Backend::postShiftState(Window window, unsigned int state) {
  bool shift = (state & ShiftMask) != 0;
  if (shift != shiftPosted_) {
    shiftPosted_ = shift;
    post(window, shift ? WM_KEYDOWN : WM_KEYUP, VK_SHIFT, 1);
  }
  // Ctrl the same way, for the edit fields' Ctrl+C, Ctrl+V and their kin.
  bool control = (state & ControlMask) != 0;
  if (control != controlPosted_) {
    controlPosted_ = control;
    post(window, control ? WM_KEYDOWN : WM_KEYUP, VK_CONTROL, 1);
  }
}

// Follows every FocusIn on our windows: which keys are down at that moment. Modifiers
// are left out; their state comes with every key event anyway.
void X11Backend::onKeymapNotify(XEvent& event) {
  heldFromBefore_.reset();
  for (int code = 8; code < 256; ++code) {
    if ((event.xkeymap.key_vector[code / 8] & (1 << (code % 8))) == 0) continue;
    KeySym key = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0);
    if (key != NoSymbol && !IsModifierKey(key)) heldFromBefore_.set(static_cast<std::size_t>(code));
  }
}

// A press of a key held since before the focus came: a repeat, not ours. Without
// detectable repeats the server sends a release before each repeated press, with the
// same time; such a pair is a repeat too.
bool X11Backend::heldKeyEvent(XEvent& event) {
  unsigned int code = event.xkey.keycode;
  if (code >= heldFromBefore_.size() || !heldFromBefore_.test(code)) return false;
  if (event.type == KeyPress) return true;
  if (XEventsQueued(display_, QueuedAfterReading) > 0) {
    XEvent next;
    XPeekEvent(display_, &next);
    if (next.type == KeyPress && next.xkey.keycode == code && next.xkey.time == event.xkey.time) {
      return true;
    }
  }
  heldFromBefore_.reset(code);  // released: its next press is a new one
  return true;
}

void X11Backend::onKeyPress(XEvent& event) {
  if (moveTakesEvent(event)) return;
  OwnWindow* window = own(event.xkey.window);
  if (window == nullptr || window->kind == WindowKind::Icon) return;
  if (!event.xkey.send_event && heldKeyEvent(event)) return;
  Window id = event.xkey.window;
  char text[64] = {};
  KeySym key = NoSymbol;
  int length = 0;
  XIC context = inputContextFor(id);
  if (context != nullptr) {
    Status status = 0;
    length = Xutf8LookupString(context, &event.xkey, text, sizeof text - 1, &key, &status);
    if (status != XLookupChars && status != XLookupBoth) length = 0;
    if (status == XLookupChars) key = XLookupKeysym(&event.xkey, 0);
  } else {
    length = XLookupString(&event.xkey, text, sizeof text - 1, &key, nullptr);
    // Without an input method the text is Latin-1: each byte one character.
    std::string latin(text, static_cast<std::size_t>(std::max(length, 0)));
    std::string utf8;
    for (unsigned char c : latin) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    length = static_cast<int>(std::min(utf8.size(), sizeof text - 1));
    utf8.copy(text, static_cast<std::size_t>(length));
  }
  if (key == XK_Shift_L || key == XK_Shift_R) {
    postShiftState(id, event.xkey.state | ShiftMask);
    return;
  }
  if (key == XK_Control_L || key == XK_Control_R) {
    postShiftState(id, event.xkey.state | ControlMask);
    return;
  }
  postShiftState(id, event.xkey.state);
  WPARAM virtualKey = virtualKeyFor(key);
  bool alt = (event.xkey.state & Mod1Mask) != 0;
  if (virtualKey != 0) post(id, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, 1);
  for (char32_t c : codePoints(text, length)) {
    if (c < 0x20 || c == 0x7F) continue;  // Tab, Enter, Escape, Backspace: keys, not text
    post(id, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c & 0xFFFF), static_cast<LPARAM>(c));
  }
}

void X11Backend::onKeyRelease(XEvent& event) {
  OwnWindow* window = own(event.xkey.window);
  if (window == nullptr || window->kind == WindowKind::Icon) return;
  if (!event.xkey.send_event && heldKeyEvent(event)) return;
  KeySym key = XLookupKeysym(&event.xkey, 0);
  if (key == XK_Shift_L || key == XK_Shift_R) {
    // The state still holds Shift at its own release.
    postShiftState(event.xkey.window, event.xkey.state & ~ShiftMask);
    return;
  }
  if (key == XK_Control_L || key == XK_Control_R) {
    postShiftState(event.xkey.window, event.xkey.state & ~ControlMask);
    return;
  }
  WPARAM virtualKey = virtualKeyFor(key);
  if (virtualKey != 0) post(event.xkey.window, WM_KEYUP, virtualKey, 1);
}

}  // namespace platform
