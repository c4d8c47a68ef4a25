// The dialog manager's keyboard: what happens to a key before any control sees it.
//
// Tab and Shift+Tab move over the enabled, visible WS_TABSTOP controls in template
// order; the arrows move within the WS_GROUP group of the focused control (an automatic
// radio button reached so is clicked), except in an edit field or list box, which want
// the arrows themselves; Enter sends the focused push button's id, else the default push
// button's, else IDOK; Escape sends IDCANCEL; Alt and the letter after a "&" (the letter
// alone while the focus is not in an edit field) clicks that button, or focuses the
// control after that label. Every other key goes to the focused control.
#include <cwctype>

#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_state.h"

namespace platform {
namespace {

bool takesFocus(const Control& c) {
  if (c.kind == ControlKind::StaticText || c.kind == ControlKind::GroupBox ||
      c.kind == ControlKind::StaticIcon || c.kind == ControlKind::StaticFrame) {
    return false;
  }
  Window* w = windowManager().findOwn(c.window);
  return w != nullptr && w->visible && w->enabled;
}

int indexOf(const OpenDialog& dialog, HWND window) {
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    if (dialog.controls[i]->window == window) return static_cast<int>(i);
  }
  return -1;
}

Control* focused(OpenDialog& dialog) {
  int i = indexOf(dialog, dialog.focus);
  return i < 0 ? nullptr : dialog.controls[static_cast<std::size_t>(i)].get();
}

void moveByTab(OpenDialog& dialog, bool backward) {
  int n = static_cast<int>(dialog.controls.size());
  if (n == 0) return;
  int start = indexOf(dialog, dialog.focus);
  if (start < 0) start = backward ? 0 : n - 1;
  for (int step = 1; step <= n; ++step) {
    int i = ((start + (backward ? -step : step)) % n + n) % n;
    Control& c = *dialog.controls[static_cast<std::size_t>(i)];
    if ((c.style & WS_TABSTOP) != 0 && takesFocus(c)) {
      focusControl(dialog, c.window, true);
      return;
    }
  }
}

// The group of control i: from the control with WS_GROUP at or before it to the one
// before the next WS_GROUP control.
void groupBounds(const OpenDialog& dialog, int i, int* first, int* last) {
  int n = static_cast<int>(dialog.controls.size());
  int f = i;
  while (f > 0 && (dialog.controls[static_cast<std::size_t>(f)]->style & WS_GROUP) == 0) --f;
  int l = i + 1;
  while (l < n && (dialog.controls[static_cast<std::size_t>(l)]->style & WS_GROUP) == 0) ++l;
  *first = f;
  *last = l - 1;
}

void moveInGroup(OpenDialog& dialog, bool backward) {
  int i = indexOf(dialog, dialog.focus);
  if (i < 0) return;
  int first = 0, last = 0;
  groupBounds(dialog, i, &first, &last);
  int size = last - first + 1;
  for (int step = 1; step < size; ++step) {
    int j = first + (((i - first) + (backward ? -step : step)) % size + size) % size;
    Control& c = *dialog.controls[static_cast<std::size_t>(j)];
    if (!takesFocus(c)) continue;
    focusControl(dialog, c.window, true);
    if (c.kind == ControlKind::RadioButton && c.automatic) clickButton(c);
    return;
  }
}

void sendButtonCommand(OpenDialog& dialog, int id, bool evenWhenDisabled) {
  Control* button = controlById(dialog, id);
  if (button != nullptr && !evenWhenDisabled && !IsWindowEnabled(button->window)) return;
  SendMessage(dialog.window, WM_COMMAND, static_cast<WPARAM>(id),
              MAKELONG(button != nullptr ? button->window : 0, BN_CLICKED));
}

void pressEnter(OpenDialog& dialog) {
  Control* f = focused(dialog);
  if (f != nullptr && f->kind == ControlKind::PushButton) {
    sendButtonCommand(dialog, f->id, false);
    return;
  }
  for (auto& c : dialog.controls) {
    if (c->kind == ControlKind::PushButton && c->isDefault) {
      sendButtonCommand(dialog, c->id, false);
      return;
    }
  }
  sendButtonCommand(dialog, IDOK, false);
}

char32_t foldCase(char32_t c) {
  return c < 0x10000 ? static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))) : c;
}

// The character after the single "&" of a text; 0 when it has none.
char32_t mnemonicOf(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    std::u32string rest = decodeUtf8(std::string_view(text).substr(i + 1));
    return rest.empty() ? 0 : foldCase(rest[0]);
  }
  return 0;
}

bool pressMnemonic(OpenDialog& dialog, char32_t key) {
  key = foldCase(key);
  int n = static_cast<int>(dialog.controls.size());
  int start = indexOf(dialog, dialog.focus);
  for (int step = 1; step <= n; ++step) {
    int i = ((start < 0 ? -1 : start) + step) % n;
    Control& c = *dialog.controls[static_cast<std::size_t>(i)];
    if (c.kind == ControlKind::Edit || c.kind == ControlKind::ListBox) continue;
    if (c.kind == ControlKind::StaticText && (c.style & SS_NOPREFIX) != 0) continue;
    Window* w = windowManager().findOwn(c.window);
    if (w == nullptr || !w->visible || mnemonicOf(w->title) != key) continue;
    if (c.kind == ControlKind::StaticText || c.kind == ControlKind::GroupBox) {
      // A label: the focus goes to the next control that takes it.
      for (int k = 1; k < n; ++k) {
        Control& next = *dialog.controls[static_cast<std::size_t>((i + k) % n)];
        if (takesFocus(next)) {
          focusControl(dialog, next.window, true);
          return true;
        }
      }
      return true;
    }
    if (!w->enabled) continue;
    focusControl(dialog, c.window, true);
    clickButton(c);
    return true;
  }
  return false;
}

bool wantsArrows(const Control* c) {
  return c != nullptr && (c->kind == ControlKind::Edit || c->kind == ControlKind::ListBox);
}

}  // namespace

void focusControl(OpenDialog& dialog, HWND window, bool byTab) {
  Control* target = findControl(window);
  if (target == nullptr || target->dialog != dialog.window) return;
  HWND old = dialog.focus;
  if (old != window) {
    dialog.focus = window;
    if (old != 0) SendMessage(old, WM_KILLFOCUS, window, 0);
    SendMessage(window, WM_SETFOCUS, old, 0);
    // The default button's heavy border moves to a focused push button and back.
    for (auto& c : dialog.controls) {
      if (c->kind == ControlKind::PushButton && c->isDefault) paintControl(*c);
    }
  }
  target = findControl(window);
  if (target != nullptr && byTab && target->kind == ControlKind::Edit) {
    SendMessage(window, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  }
}

bool handleDialogKey(OpenDialog& dialog, const MSG& msg) {
  Control* f = focused(dialog);
  switch (msg.message) {
    case WM_KEYDOWN:
      switch (msg.wParam) {
        case VK_TAB:
          moveByTab(dialog, GetKeyState(VK_SHIFT) < 0);
          return true;
        case VK_RETURN:
          pressEnter(dialog);
          return true;
        case VK_ESCAPE:
          sendButtonCommand(dialog, IDCANCEL, true);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (!wantsArrows(f)) {
            moveInGroup(dialog, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
            return true;
          }
          break;
        default:
          break;
      }
      if (f != nullptr && IsWindowEnabled(f->window)) {
        SendMessage(f->window, WM_KEYDOWN, msg.wParam, msg.lParam);
      }
      return true;
    case WM_CHAR: {
      char32_t c = static_cast<char32_t>(msg.lParam > 0xFFFF ? msg.lParam : msg.wParam);
      if (f != nullptr && f->kind == ControlKind::Edit) {
        if (IsWindowEnabled(f->window)) SendMessage(f->window, WM_CHAR, msg.wParam, msg.lParam);
        return true;
      }
      if (c > ' ') pressMnemonic(dialog, c);
      return true;
    }
    case WM_SYSCHAR:
      pressMnemonic(dialog, static_cast<char32_t>(msg.wParam));
      return true;
    case WM_KEYUP:
      if (f != nullptr && IsWindowEnabled(f->window)) {
        SendMessage(f->window, WM_KEYUP, msg.wParam, msg.lParam);
      }
      return true;
    default:
      return true;
  }
}

}  // namespace platform
