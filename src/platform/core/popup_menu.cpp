// The system menu's popup. It lists a copy of the menu's items taken when it opens (the
// menu itself is never changed here) and runs a modal loop like a message box: every
// window's messages, timer messages included, keep being dispatched under it. The owner
// gets the chosen command only after the popup is gone and the activation has gone back
// to the window that had it, so the command may open a box or a dialog of its own.
#include "platform/core/popup_menu.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/modal_loop.h"
#include "platform/core/own_windows.h"
#include "platform/core/platform_look.h"
#include "platform/core/system_menu.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/gdi/device_context.h"

namespace platform {
namespace {

constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kFrame = 3;        // bevel and a pixel of face around the rows
constexpr int kTextLeft = 20;    // room for a check mark
constexpr int kTextRight = 20;
constexpr int kMinWidth = 100;
constexpr int kMaxWidth = 800;
constexpr int kMaxRows = 100;

constexpr UINT kVkReturn = 0x0D;
constexpr UINT kVkEscape = 0x1B;
constexpr UINT kVkUp = 0x26;
constexpr UINT kVkDown = 0x28;

constexpr COLORREF kFace = kFaceColour;
constexpr COLORREF kDark = kShadowColour;
constexpr COLORREF kLight = kHighlightColour;
constexpr COLORREF kBlack = kTextColour;
constexpr COLORREF kHotFace = RGB(0, 0, 128);
constexpr COLORREF kHotText = RGB(255, 255, 255);

struct Row {
  UINT id = 0;
  std::string label;  // the text without its '&' markers
  int mnemonic = -1;  // byte offset of the underlined letter in `label`
  UINT flags = 0;
  RECT rect{};
};

struct OpenPopup {
  HWND window = 0;
  HWND owner = 0;
  std::vector<Row> rows;
  int width = 0;
  int height = 0;
  int textHeight = 16;
  int hot = -1;
  bool done = false;
  bool chose = false;
  UINT chosen = 0;
  NativeWindow activeBefore = 0;
};

// One popup at a time; it lives on the stack of trackSystemMenu while it is open.
OpenPopup* current = nullptr;

class CurrentPopup {
 public:
  explicit CurrentPopup(OpenPopup* popup) { current = popup; }
  ~CurrentPopup() { current = nullptr; }
  CurrentPopup(const CurrentPopup&) = delete;
  CurrentPopup& operator=(const CurrentPopup&) = delete;
};

// "&&" stands for a plain '&'; a single '&' marks the letter after it.
void stripMnemonic(const std::string& text, Row& row) {
  row.label.clear();
  row.mnemonic = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      row.label += text[i];
      continue;
    }
    if (i + 1 >= text.size()) break;
    if (text[i + 1] == '&') {
      row.label += '&';
    } else if (row.mnemonic < 0) {
      row.mnemonic = static_cast<int>(row.label.size());
      row.label += text[i + 1];
    } else {
      row.label += text[i + 1];
    }
    ++i;
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool selectable(const Row& row) {
  return !(row.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

int textWidth(HDC dc, const std::string& text, std::size_t length) {
  return static_cast<int>(GetTextExtent(dc, text.c_str(), static_cast<int>(length)) & 0xFFFF);
}

void layOut(OpenPopup& popup, const Menu& menu) {
  Surface scratch;
  scratch.resize(1, 1);
  HDC dc = openSurfaceDC(scratch, RECT{0, 0, 1, 1});
  HFONT font = createPlatformFont();
  HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  int y = kFrame;
  for (const MenuItem& item : menu.items) {
    if (static_cast<int>(popup.rows.size()) >= kMaxRows) break;
    Row row;
    row.id = item.id;
    row.flags = item.flags;
    int height = kSeparatorHeight;
    if (!(item.flags & MF_SEPARATOR)) {
      stripMnemonic(item.text, row);
      DWORD extent = GetTextExtent(dc, row.label.c_str(), static_cast<int>(row.label.size()));
      widest = std::max(widest, static_cast<int>(extent & 0xFFFF));
      popup.textHeight = std::max(popup.textHeight, static_cast<int>(extent >> 16));
      height = kItemHeight;
    }
    row.rect = RECT{kFrame, y, 0, y + height};
    y += height;
    popup.rows.push_back(row);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  closeSurfaceDC(dc);
  popup.width = std::clamp(widest + kTextLeft + kTextRight + 2 * kFrame, kMinWidth, kMaxWidth);
  popup.height = y + kFrame;
  for (Row& row : popup.rows) row.rect.right = popup.width - kFrame;
}

void drawCheckMark(HDC dc, int left, int middle, COLORREF colour) {
  // A tick: down to the right for three columns, then up for five, two pixels thick.
  for (int i = 0; i < 8; ++i) {
    int y = i < 3 ? middle - 1 + i : middle + 1 - (i - 2);
    fillRect(dc, RECT{left + i, y, left + i + 1, y + 3}, colour);
  }
}

void paintRow(HDC dc, const OpenPopup& popup, int index) {
  const Row& row = popup.rows[index];
  const RECT& r = row.rect;
  if (row.flags & MF_SEPARATOR) {
    int middle = (r.top + r.bottom) / 2 - 1;
    fillRect(dc, RECT{r.left + 1, middle, r.right - 1, middle + 1}, kDark);
    fillRect(dc, RECT{r.left + 1, middle + 1, r.right - 1, middle + 2}, kLight);
    return;
  }
  bool hot = index == popup.hot;
  fillRect(dc, r, hot ? kHotFace : kFace);
  COLORREF ink = !selectable(row) ? kDark : (hot ? kHotText : kBlack);
  if (row.flags & MF_CHECKED) drawCheckMark(dc, r.left + 6, (r.top + r.bottom) / 2 - 1, ink);
  int x = r.left + kTextLeft - kFrame;
  int top = r.top + (kItemHeight - popup.textHeight) / 2;
  SetTextColor(dc, ink);
  ExtTextOut(dc, x, top, 0, nullptr, row.label.c_str(), static_cast<UINT>(row.label.size()),
             nullptr);
  if (row.mnemonic >= 0) {
    std::size_t at = static_cast<std::size_t>(row.mnemonic);
    std::size_t length = std::min(utf8Length(static_cast<unsigned char>(row.label[at])),
                                  row.label.size() - at);
    int left = x + textWidth(dc, row.label, at);
    int right = x + textWidth(dc, row.label, at + length);
    int under = top + popup.textHeight - 2;
    fillRect(dc, RECT{left, under, std::max(right, left + 1), under + 1}, ink);
  }
}

void paint(const OpenPopup& popup) {
  HDC dc = GetDC(popup.window);
  if (dc == 0) return;
  int w = popup.width;
  int h = popup.height;
  fillRect(dc, RECT{0, 0, w, h}, kFace);
  // A raised frame: light on the top and left, dark and then black on the bottom and right.
  fillRect(dc, RECT{0, 0, w, 1}, kLight);
  fillRect(dc, RECT{0, 0, 1, h}, kLight);
  fillRect(dc, RECT{0, h - 1, w, h}, kBlack);
  fillRect(dc, RECT{w - 1, 0, w, h}, kBlack);
  fillRect(dc, RECT{1, h - 2, w - 1, h - 1}, kDark);
  fillRect(dc, RECT{w - 2, 1, w - 1, h - 1}, kDark);
  HFONT font = createPlatformFont();
  HGDIOBJ old = SelectObject(dc, font);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (std::size_t i = 0; i < popup.rows.size(); ++i) paintRow(dc, popup, static_cast<int>(i));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(popup.window, dc);
}

int rowAt(const OpenPopup& popup, LPARAM lParam) {
  int x = static_cast<std::int16_t>(lParam & 0xFFFF);
  int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  for (std::size_t i = 0; i < popup.rows.size(); ++i) {
    const RECT& r = popup.rows[i].rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void setHot(OpenPopup& popup, int index) {
  if (index >= 0 && !selectable(popup.rows[index])) index = -1;
  if (index == popup.hot) return;
  popup.hot = index;
  paint(popup);
}

// The next selectable row above or below the hot one, wrapping around.
void stepHot(OpenPopup& popup, int step) {
  int count = static_cast<int>(popup.rows.size());
  int index = popup.hot;
  if (index < 0) index = step > 0 ? -1 : count;
  for (int tries = 0; tries < count; ++tries) {
    index = (index + step + count) % count;
    if (selectable(popup.rows[index])) {
      setHot(popup, index);
      return;
    }
  }
}

void choose(OpenPopup& popup, int index) {
  if (index < 0 || !selectable(popup.rows[index])) return;
  popup.chose = true;
  popup.chosen = popup.rows[index].id;
  popup.done = true;
}

// A letter chooses the first selectable row it is the underlined letter of.
void chooseByLetter(OpenPopup& popup, WPARAM character) {
  if (character >= 0x80) return;
  char wanted = static_cast<char>(character);
  if (wanted >= 'a' && wanted <= 'z') wanted = static_cast<char>(wanted - 'a' + 'A');
  for (std::size_t i = 0; i < popup.rows.size(); ++i) {
    const Row& row = popup.rows[i];
    if (row.mnemonic < 0 || !selectable(row)) continue;
    char letter = row.label[static_cast<std::size_t>(row.mnemonic)];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter == wanted) {
      choose(popup, static_cast<int>(i));
      return;
    }
  }
}

LRESULT popupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenPopup* popup = current != nullptr && current->window == window ? current : nullptr;
  if (popup == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      setHot(*popup, rowAt(*popup, lParam));
      return 0;
    case WM_LBUTTONUP:
      // A release on a separator, a grayed item or the frame keeps the menu open.
      choose(*popup, rowAt(*popup, lParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == kVkEscape) popup->done = true;
      if (wParam == kVkUp) stepHot(*popup, -1);
      if (wParam == kVkDown) stepHot(*popup, 1);
      if (wParam == kVkReturn) choose(*popup, popup->hot);
      return 0;
    case WM_CHAR:
      chooseByLetter(*popup, wParam);
      return 0;
    case kPopupDismissMessage:
    case WM_CLOSE:
      popup->done = true;
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// The menu's top left corner: at the point, or left of and above it where it would
// otherwise run off the screen.
POINT placeOnScreen(POINT at, int width, int height) {
  int screenWidth = 0, screenHeight = 0;
  backend().screenSize(&screenWidth, &screenHeight);
  int x = at.x + width > screenWidth ? at.x - width : at.x;
  int y = at.y + height > screenHeight ? at.y - height : at.y;
  return POINT{std::max(x, 0), std::max(y, 0)};
}

}  // namespace

HWND openPopupMenu() { return current != nullptr ? current->window : 0; }

HWND activeUnderPopupMenu() {
  return current != nullptr ? handleForNative(current->activeBefore) : 0;
}

bool popupMenuItemRect(int index, RECT* rect) {
  if (current == nullptr || rect == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= current->rows.size())
    return false;
  *rect = current->rows[index].rect;
  return true;
}

void trackSystemMenu(HWND window, POINT screenPoint) {
  if (current != nullptr || windowManager().findOwn(window) == nullptr) return;
  HMENU handle = GetSystemMenu(window, FALSE);
  auto found = windowManager().menus.find(handle);
  if (found == windowManager().menus.end() || found->second.items.empty()) return;

  OpenPopup popup;
  popup.owner = window;
  layOut(popup, found->second);
  POINT at = placeOnScreen(screenPoint, popup.width, popup.height);
  RECT rect{at.x, at.y, at.x + popup.width, at.y + popup.height};
  popup.window = createOwnWindow(WindowKind::Popup, popupProcedure, "#popup", "", WS_POPUP, rect,
                                 window, 0);
  if (popup.window == 0) return;
  CurrentPopup listing(&popup);

  NativeWindow previouslyActive = backend().activeWindow();
  popup.activeBefore = previouslyActive;
  ShowWindow(popup.window, SW_SHOWNORMAL);
  paint(popup);
  SetActiveWindow(popup.window);

  // The menu also closes when the user activates another window, once it has been
  // active itself (a desktop may never report an unmanaged popup as active).
  bool seenActive = false;
  auto native = [&popup]() -> NativeWindow {
    Window* w = windowManager().findOwn(popup.window);
    return w == nullptr ? 0 : w->native;
  };
  runModalLoop([&] {
    if (popup.done || native() == 0 || windowManager().findOwn(window) == nullptr) return true;
    bool active = backend().activeWindow() == native();
    if (active) seenActive = true;
    return seenActive && !active;
  });

  bool stillActive = native() != 0 && backend().activeWindow() == native();
  if (native() != 0) DestroyWindow(popup.window);
  // The window that was active before gets the activation back, unless the user has
  // meanwhile activated another one.
  if (stillActive) {
    if (previouslyActive != 0 && backend().exists(previouslyActive) &&
        backend().isShown(previouslyActive)) {
      backend().activate(previouslyActive);
    } else {
      backend().activate(0);
    }
  }
  if (popup.chose) chooseSystemMenuItem(window, popup.chosen);
}

}  // namespace platform
