// Single-line edit fields. The text is held as characters (UTF-8 in the window's title
// for GetWindowText); the caret is the end of the selection. Every change of the text,
// typed or written by the program, sends EN_CHANGE to the dialog at once, from inside
// the change, so the dialog procedure may rewrite the field re-entrantly:
//
// - typing (a character, Backspace, Delete) replaces the selection, sets the modified
//   flag, and then notifies;
// - WM_SETTEXT (SetDlgItemText, SetWindowText) clears the modified flag, puts the caret
//   at the start with nothing selected, and then notifies.
//
// The field scrolls sideways to keep the caret in view whether or not ES_AUTOHSCROLL is
// set (typing never stops at the field's edge); EM_SETSEL with wParam 1 leaves the view
// where it is. EM_LIMITTEXT counts characters, not bytes.
//
// The clipboard: Ctrl+C and Ctrl+Insert copy the selection, Ctrl+X and Shift+Delete cut
// it, Ctrl+V and Shift+Insert paste; Ctrl+A selects the whole text. A selection the user
// makes (Shift with a movement key, a drag, Ctrl+A) becomes the primary selection, which
// a middle click pastes where it clicks; the whole text a field selects when the focus
// comes to it by Tab does not (it would take the primary selection from another program
// each time a dialog opens). A paste goes in as if its characters were typed one after
// the other: each obeys the limit and ES_UPPERCASE and sends its EN_CHANGE, so a field
// whose dialog rewrites it on each change treats pasted text as typed text. Line breaks
// and other control characters in it are dropped.
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_state.h"
#include "platform/gdi/device_context.h"

namespace platform {
namespace {

bool bordered(const Control& c) { return (c.style & WS_BORDER) != 0; }

// Where the text goes: inside the sunken border with a little room on both sides, or the
// whole rectangle of a field without a border (the tiny time fields hold two digits in
// exactly their width).
int margin(const Control& c) { return bordered(c) ? 2 : 0; }

RECT textArea(const Control& c) {
  RECT r = c.rect;
  int inset = bordered(c) ? 2 + margin(c) : 0;
  int insetY = bordered(c) ? 2 : 0;
  return RECT{r.left + inset, r.top + insetY, r.right - inset, r.bottom - insetY};
}

// Measured on the line as drawn (shaped), so the caret and the selection follow the
// glyphs: the whole width, and the caret's place before a character.
int lineWidth(const std::u32string& text) {
  ShapedLine line;
  layoutLine(text, &line);
  return line.width;
}

int caretOffset(const std::u32string& text, int index) {
  ShapedLine line;
  layoutLine(text, &line);
  return line.caretX(index);
}

int length(const Control& c) { return static_cast<int>(c.text.size()); }

// The x of the text's first character, alignment and scrolling applied.
int textOrigin(const Control& c) {
  RECT area = textArea(c);
  int areaWidth = area.right - area.left;
  int full = lineWidth(c.text);
  if (full <= areaWidth) {
    DWORD align = c.style & 0x03;
    if (align == ES_RIGHT) return area.right - full;
    if (align == ES_CENTER) return area.left + (areaWidth - full) / 2;
    return area.left;
  }
  return area.left - c.scrollX;
}

void scrollCaretIntoView(Control& c) {
  RECT area = textArea(c);
  int areaWidth = std::max(1, area.right - area.left);
  int full = lineWidth(c.text);
  if (full <= areaWidth) {
    c.scrollX = 0;
    return;
  }
  int caretX = caretOffset(c.text, c.selectionEnd);
  if (caretX - c.scrollX > areaWidth - 1) c.scrollX = caretX - areaWidth + 1;
  if (caretX < c.scrollX) c.scrollX = caretX;
  c.scrollX = std::clamp(c.scrollX, 0, std::max(0, full - areaWidth + 1));
}

void syncTitle(Control& c) {
  if (Window* w = windowManager().findOwn(c.window)) w->title = encodeUtf8(c.text);
}

char32_t upper(char32_t ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

bool isControlCharacter(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

// Set while a paste types its characters: the view and the paint wait for its end.
bool& pasting() {
  static bool on = false;
  return on;
}

// The text changed by the user: flag, view, paint, then the notification.
void userChanged(Control& c) {
  c.modified = true;
  syncTitle(c);
  if (!pasting()) {
    scrollCaretIntoView(c);
    paintControl(c);
  }
  notifyParent(c, EN_CHANGE);
}

void replaceSelection(Control& c, const std::u32string& with) {
  int from = std::min(c.selectionStart, c.selectionEnd);
  int to = std::max(c.selectionStart, c.selectionEnd);
  c.text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), with);
  c.selectionStart = c.selectionEnd = from + static_cast<int>(with.size());
}

// False when the field refused the character (the limit).
bool typeCharacter(Control& c, char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return true;
  if (c.style & ES_UPPERCASE) ch = upper(ch);
  int selected = std::abs(c.selectionEnd - c.selectionStart);
  if (c.limit > 0 && length(c) - selected + 1 > c.limit) return false;
  replaceSelection(c, std::u32string(1, ch));
  userChanged(c);
  return true;
}

std::u32string selectedText(const Control& c) {
  int low = std::min(c.selectionStart, c.selectionEnd);
  int high = std::max(c.selectionStart, c.selectionEnd);
  return c.text.substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
}

// A selection the user made becomes the primary selection.
void offerPrimary(const Control& c) {
  if (c.selectionStart != c.selectionEnd)
    backend().offerSelection(Selection::Primary, encodeUtf8(selectedText(c)));
}

void copySelection(const Control& c) {
  if (c.selectionStart != c.selectionEnd)
    backend().offerSelection(Selection::Clipboard, encodeUtf8(selectedText(c)));
}

void cutSelection(Control& c) {
  if (c.selectionStart == c.selectionEnd) return;
  copySelection(c);
  replaceSelection(c, {});
  userChanged(c);
}

// The most characters one paste types into a field without a limit: as many as the
// longest path (PATH_MAX bytes), more than any field here holds. Each character is typed
// with its notification, so a paste costs in proportion to the square of its length; a
// hundred-kilobyte paste into the file picker's name box would hold the program for
// seconds.
constexpr std::size_t kPasteMost = 4096;

// The window may be destroyed by what a notification does (the dialog ends): every
// character looks its control up again.
void pasteText(HWND window, const std::string& utf8) {
  std::u32string text = decodeUtf8(utf8);
  std::u32string typed;
  for (char32_t ch : text) {
    if (!isControlCharacter(ch)) typed += ch;
    if (typed.size() == kPasteMost) break;
  }
  if (typed.empty()) return;
  pasting() = true;
  for (char32_t ch : typed) {
    Control* c = findControl(window);
    // Once the limit refuses one character nothing has changed, so it refuses the rest.
    if (c == nullptr || !typeCharacter(*c, ch)) break;
  }
  pasting() = false;
  if (Control* c = findControl(window)) {
    scrollCaretIntoView(*c);
    paintControl(*c);
  }
}

void selectAll(Control& c) {
  c.selectionStart = 0;
  c.selectionEnd = length(c);
  scrollCaretIntoView(c);
  paintControl(c);
  offerPrimary(c);
}

void moveCaret(Control& c, int to, bool extend) {
  to = std::clamp(to, 0, length(c));
  c.selectionEnd = to;
  if (!extend) c.selectionStart = to;
  scrollCaretIntoView(c);
  paintControl(c);
  if (extend) offerPrimary(c);
}

// The clipboard's keys; true when the key was one of them.
bool onClipboardKey(Control& c, WPARAM key, bool shift, bool control) {
  if (control && !shift) {
    switch (key) {
      case 'A': selectAll(c); return true;
      case 'C':
      case VK_INSERT: copySelection(c); return true;
      case 'X': cutSelection(c); return true;
      case 'V': pasteText(c.window, backend().selectionText(Selection::Clipboard)); return true;
      default: return false;
    }
  }
  if (shift && !control) {
    if (key == VK_DELETE && c.selectionStart != c.selectionEnd) {
      cutSelection(c);
      return true;
    }
    if (key == VK_INSERT) {
      pasteText(c.window, backend().selectionText(Selection::Clipboard));
      return true;
    }
  }
  return false;
}

void onKey(Control& c, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  if (onClipboardKey(c, key, shift, control)) return;
  bool hasSelection = c.selectionStart != c.selectionEnd;
  int low = std::min(c.selectionStart, c.selectionEnd);
  int high = std::max(c.selectionStart, c.selectionEnd);
  switch (key) {
    case VK_BACK:
    case VK_DELETE:
      if (!hasSelection) {
        if (key == VK_BACK && c.selectionEnd == 0) return;
        if (key == VK_DELETE && c.selectionEnd == length(c)) return;
        if (key == VK_BACK) {
          c.selectionStart = c.selectionEnd - 1;
        } else {
          c.selectionStart = c.selectionEnd + 1;
        }
      }
      replaceSelection(c, {});
      userChanged(c);
      return;
    case VK_LEFT:
    case VK_UP:
      moveCaret(c, (hasSelection && !shift) ? low : c.selectionEnd - 1, shift);
      return;
    case VK_RIGHT:
    case VK_DOWN:
      moveCaret(c, (hasSelection && !shift) ? high : c.selectionEnd + 1, shift);
      return;
    case VK_HOME:
      moveCaret(c, 0, shift);
      return;
    case VK_END:
      moveCaret(c, length(c), shift);
      return;
    default:
      return;
  }
}

}  // namespace

void setEditText(Control& c, const std::string& text) {
  c.text = decodeUtf8(text);
  if (c.style & ES_UPPERCASE) {
    for (char32_t& ch : c.text) ch = upper(ch);
  }
  c.modified = false;
  c.selectionStart = c.selectionEnd = 0;
  c.scrollX = 0;
  syncTitle(c);
  paintControl(c);
  notifyParent(c, EN_CHANGE);
}

void editSelectionMade(const Control& c) { offerPrimary(c); }

void pastePrimaryAt(Control& c, int x) {
  int at = editCharacterAt(c, x);
  c.selectionStart = c.selectionEnd = at;
  paintControl(c);
  pasteText(c.window, backend().selectionText(Selection::Primary));
}

int editCharacterAt(const Control& c, int x) {
  ShapedLine line;
  layoutLine(c.text, &line);
  return line.boundaryAt(x - textOrigin(c));
}

void paintEdit(Control& c, bool focused) {
  OpenDialog* dialog = dialogOfControl(c);
  Window* dw = dialog == nullptr ? nullptr : windowManager().findOwn(dialog->window);
  if (dw == nullptr) return;
  bool enabled = IsWindowEnabled(c.window) != FALSE;
  Painter p(dw->surface, c.rect);
  RECT r = c.rect;
  std::uint32_t background = enabled ? kWindowPixel : kFacePixel;
  p.fill(r, background);
  if (bordered(c)) {
    p.bevel(r, kShadowPixel, kHighlightPixel);
    p.bevel(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kBlackPixel, kFacePixel);
  }
  RECT area = textArea(c);
  RECT visible{area.left - margin(c), area.top, area.right + margin(c), area.bottom};
  Painter inside(dw->surface, intersectRects(visible, c.rect));
  int lineHeight = dialogFontMetrics().lineHeight;
  int y = area.top + (area.bottom - area.top - lineHeight) / 2;
  int low = std::min(c.selectionStart, c.selectionEnd);
  int high = std::max(c.selectionStart, c.selectionEnd);
  int pen = textOrigin(c);
  std::uint32_t ink = enabled ? kBlackPixel : kGreyTextPixel;
  // The line as drawn; the selected characters' boxes (apart where the line mixes
  // directions) get the selection colour and the text in white over them.
  ShapedLine line;
  layoutLine(c.text, &line);
  if (focused) {
    for (int i = low; i < high; ++i) {
      const CharacterBox& box = line.characters[static_cast<std::size_t>(i)];
      inside.fill(RECT{pen + box.left, y, pen + box.right, y + lineHeight}, kSelectionPixel);
    }
  }
  inside.line(pen, y, line, ink);
  if (focused) {
    for (int i = low; i < high; ++i) {
      const CharacterBox& box = line.characters[static_cast<std::size_t>(i)];
      RECT area{pen + box.left, y, pen + box.right, y + lineHeight};
      Painter(dw->surface, intersectRects(area, inside.clip())).line(pen, y, line, kHighlightPixel);
    }
  }
  if (focused) {
    int caretX = textOrigin(c) + line.caretX(c.selectionEnd);
    inside.fill(RECT{caretX, y, caretX + 1, y + lineHeight}, kBlackPixel);
  }
}

LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* c = findControl(window);
  if (c == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_CHAR:
      if (IsWindowEnabled(window)) {
        // A character beyond 16 bits comes whole in lParam.
        typeCharacter(*c, lParam > 0xFFFF ? static_cast<char32_t>(lParam) : static_cast<char32_t>(wParam));
      }
      return 0;
    case WM_KEYDOWN:
      if (IsWindowEnabled(window)) onKey(*c, wParam);
      return 0;
    case EM_GETSEL:
      return MAKELONG(static_cast<WORD>(std::min(c->selectionStart, c->selectionEnd)),
                      static_cast<WORD>(std::max(c->selectionStart, c->selectionEnd)));
    case EM_SETSEL: {
      int start = LOWORD(lParam);
      int end = HIWORD(lParam);
      int n = length(*c);
      if (end == 0xFFFF) end = n;
      if (start == 0xFFFF) start = end;  // no selection, the caret stays at the end
      c->selectionStart = std::clamp(start, 0, n);
      c->selectionEnd = std::clamp(end, 0, n);
      if (wParam == 0) scrollCaretIntoView(*c);
      paintControl(*c);
      return 0;
    }
    case EM_GETMODIFY:
      return c->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      c->modified = wParam != 0;
      return 0;
    case EM_LIMITTEXT:
      c->limit = wParam;
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      paintControl(*c);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace platform
