// List boxes: a column of text items, one of them selected at most, in a sunken white
// box. A list longer than the box shows a scroll bar on its right (arrows at both ends,
// a thumb between) and scrolls by a click on an arrow or the bar, and to keep the
// selected item in view. Up, Down, Home and End move the selection.
#include <algorithm>
#include <cstring>

#include "platform/core/own_windows.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_state.h"

namespace platform {
namespace {

constexpr int kBarWidth = 16;

// The two pixels on each side are the two nested bevels that paintListBox draws, so rows, bar and
// clicks all start inside them.
RECT inner(const Control& c) {
  return RECT{c.rect.left + 2, c.rect.top + 2, c.rect.right - 2, c.rect.bottom - 2};
}

// Whole rows only: 50 pixels at a line height of 13 give 3. The floor of 1 keeps scrolling and
// paging defined in a box lower than one line.
int visibleRows(const Control& c) {
  RECT in = inner(c);
  return std::max(1, (in.bottom - in.top) / dialogFontMetrics().lineHeight);
}

int count(const Control& c) { return static_cast<int>(c.items.size()); }

bool hasBar(const Control& c) { return count(c) > visibleRows(c); }

// With 12 items and 5 rows top is at most 7, and 0 when everything fits. Callers may therefore
// move top freely and clamp afterwards.
void clampTop(Control& c) {
  c.top = std::clamp(c.top, 0, std::max(0, count(c) - visibleRows(c)));
}

// Scrolls by the least that shows the selected item: with 5 rows and top at 2, item 9 moves top to
// 5 and becomes the last row. With nothing selected (-1) the view stays.
void showCurrent(Control& c) {
  if (c.current < 0) return;
  if (c.current < c.top) c.top = c.current;
  if (c.current >= c.top + visibleRows(c)) c.top = c.current - visibleRows(c) + 1;
  clampTop(c);
}

// Keeps current at -1 for an empty list and otherwise at a valid index, so callers may pass one
// past either end: Up on item 0 asks for -1, gets 0, and sends nothing. The notification goes
// last, once state and picture are up to date.
void select(Control& c, int index, bool notify) {
  index = count(c) == 0 ? -1 : std::clamp(index, 0, count(c) - 1);
  bool changed = index != c.current;
  c.current = index;
  showCurrent(c);
  paintControl(c);
  if (notify && changed) notifyParent(c, LBN_SELCHANGE);
}

// x and y count from the control's corner while inner gives the dialog's coordinates, hence the
// subtractions of c.rect. A click on the bar only scrolls: current stays, even out of view, and
// the dialog is not notified.
void onClick(Control& c, int x, int y, bool doubleClick) {
  RECT in = inner(c);
  int lineHeight = dialogFontMetrics().lineHeight;
  int localRight = in.right - c.rect.left;
  if (hasBar(c) && x >= localRight - kBarWidth) {
    int localTop = in.top - c.rect.top;
    int localBottom = in.bottom - c.rect.top;
    if (y < localTop + kBarWidth) {
      --c.top;
    } else if (y >= localBottom - kBarWidth) {
      ++c.top;
    } else {
      int rows = visibleRows(c);
      int track = localBottom - localTop - 2 * kBarWidth;
      // Same proportion as in paintListBox: a track of 100 pixels, 20 items and top 10 put the
      // thumb at 50. A click above that pages up; one on the thumb or below it pages down.
      int thumbY = localTop + kBarWidth + track * c.top / std::max(1, count(c));
      c.top += y < thumbY ? -rows : rows;
    }
    clampTop(c);
    paintControl(c);
    return;
  }
  // A click in the strip under the last whole row counts as the next item, which select then
  // scrolls into view; past the last item it does nothing.
  int row = (y - (in.top - c.rect.top)) / lineHeight;
  int index = c.top + row;
  if (row < 0 || index >= count(c)) return;
  select(c, index, true);
  if (doubleClick) notifyParent(c, LBN_DBLCLK);
}

}  // namespace

void paintListBox(Control& c, bool focused) {
  OpenDialog* dialog = dialogOfControl(c);
  Window* dw = dialog == nullptr ? nullptr : windowManager().findOwn(dialog->window);
  if (dw == nullptr) return;
  bool enabled = IsWindowEnabled(c.window) != FALSE;
  Painter p(dw->surface, c.rect);
  RECT r = c.rect;
  p.fill(r, kWindowPixel);
  p.bevel(r, kShadowPixel, kHighlightPixel);
  p.bevel(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kBlackPixel, kFacePixel);
  RECT in = inner(c);
  bool bar = hasBar(c);
  RECT list{in.left, in.top, bar ? in.right - kBarWidth : in.right, in.bottom};
  Painter items(dw->surface, list);
  int lineHeight = dialogFontMetrics().lineHeight;
  int rows = visibleRows(c);
  for (int row = 0; row < rows && c.top + row < count(c); ++row) {
    int index = c.top + row;
    RECT line{list.left, list.top + row * lineHeight, list.right, list.top + (row + 1) * lineHeight};
    bool selected = index == c.current;
    if (selected) items.fill(line, kSelectionPixel);
    std::uint32_t ink = !enabled ? kGreyTextPixel : (selected ? kHighlightPixel : kBlackPixel);
    items.text(line.left + 2, line.top, c.items[static_cast<std::size_t>(index)], ink);
    if (selected && focused) items.dottedFrame(line, kHighlightPixel);
  }
  if (focused && c.current < 0) {
    items.dottedFrame(RECT{list.left, list.top, list.right, list.top + lineHeight});
  }
  if (bar) {
    RECT track{list.right, in.top, in.right, in.bottom};
    p.fill(track, kFacePixel);
    RECT up{track.left, track.top, track.right, track.top + kBarWidth};
    RECT down{track.left, track.bottom - kBarWidth, track.right, track.bottom};
    for (const RECT& b : {up, down}) {
      p.fill(b, kFacePixel);
      p.frame(b, kBlackPixel);
      p.bevel(RECT{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, kHighlightPixel, kShadowPixel);
    }
    // The arrows: small triangles pointing out of the bar.
    int cx = (track.left + track.right) / 2;
    for (int i = 0; i < 4; ++i) {
      p.fill(RECT{cx - i, up.top + 5 + i, cx + i + 1, up.top + 6 + i}, kBlackPixel);
      p.fill(RECT{cx - i, down.bottom - 6 - i, cx + i + 1, down.bottom - 5 - i}, kBlackPixel);
    }
    int span = track.bottom - track.top - 2 * kBarWidth;
    int thumbTop = up.bottom + span * c.top / std::max(1, count(c));
    // The height is the share of the items in view: 5 of 20 on a span of 100 give 25. The minimum
    // of 8 can push a long list's thumb past the end (200 items, top 195: 97 + 8), so the next
    // line pulls it back to 92.
    int thumbHeight = std::max(8, span * rows / std::max(1, count(c)));
    thumbTop = std::min(thumbTop, down.top - thumbHeight);
    RECT thumb{track.left, thumbTop, track.right, thumbTop + thumbHeight};
    p.fill(thumb, kFacePixel);
    p.frame(thumb, kBlackPixel);
    p.bevel(RECT{thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.bottom - 1},
            kHighlightPixel, kShadowPixel);
  }
}

LRESULT listBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* c = findControl(window);
  if (c == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case LB_ADDSTRING: {
      // The text comes through takeTextArgument, not lParam, and is copied into items. It goes at
      // the end, so current and top stay valid.
      const char* text = takeTextArgument();
      if (text == nullptr) return LB_ERR;
      c->items.emplace_back(text);
      paintControl(*c);
      return count(*c) - 1;
    }
    case LB_RESETCONTENT:
      c->items.clear();
      c->current = -1;
      c->top = 0;
      paintControl(*c);
      return 0;
    case LB_SETCURSEL:
      // 0xFFFF is -1 in 16 bits and clears the selection, as an index past the end does; both
      // answer LB_ERR. No selection set by the program sends LBN_SELCHANGE.
      if (wParam == 0xFFFF || static_cast<int>(wParam) >= count(*c)) {
        c->current = -1;
        paintControl(*c);
        return LB_ERR;
      }
      select(*c, wParam, false);
      return c->current;
    case LB_GETCURSEL:
      return c->current < 0 ? LB_ERR : c->current;
    case LB_GETCOUNT:
      return count(*c);
    case LB_GETTOPINDEX:
      return c->top;
    case LB_GETTEXTLEN:
      return static_cast<int>(wParam) < count(*c)
                 ? static_cast<LRESULT>(c->items[wParam].size())
                 : LB_ERR;
    case LB_GETTEXT: {
      char* buffer = takeBufferArgument();
      if (buffer == nullptr || static_cast<int>(wParam) >= count(*c)) return LB_ERR;
      const std::string& item = c->items[wParam];
      // The terminating null is copied too, so the buffer needs one byte more than LB_GETTEXTLEN
      // reports.
      std::memcpy(buffer, item.c_str(), item.size() + 1);
      return static_cast<LRESULT>(item.size());
    }
    case WM_KEYDOWN: {
      if (!IsWindowEnabled(window) || count(*c) == 0) return 0;
      int rows = visibleRows(*c);
      int at = c->current;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          at = at < 0 ? 0 : at - 1;
          break;
        case VK_DOWN:
        case VK_RIGHT:
          at = at < 0 ? 0 : at + 1;
          break;
        case VK_HOME:
          at = 0;
          break;
        case VK_END:
          at = count(*c) - 1;
          break;
        case 0x21:  // Page Up
          // A page keeps one row in common with the one before: with 10 rows, item 20 goes to 11.
          at = std::max(0, at - rows + 1);
          break;
        case 0x22:  // Page Down
          at = at + rows - 1;
          break;
        default:
          return 0;
      }
      select(*c, at, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsWindowEnabled(window)) {
        onClick(*c, static_cast<std::int16_t>(LOWORD(lParam)),
                static_cast<std::int16_t>(HIWORD(lParam)), message == WM_LBUTTONDBLCLK);
      }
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
