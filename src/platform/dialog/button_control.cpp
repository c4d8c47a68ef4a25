// Buttons: push buttons (the default one with a heavier border), check boxes, radio
// buttons and group boxes. Automatic check boxes toggle and automatic radio buttons check
// themselves and clear the other automatic radio buttons of their WS_GROUP group when
// clicked; every click of a push, check or radio button sends BN_CLICKED.
#include <algorithm>

#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_state.h"
#include "platform/gdi/device_context.h"

namespace platform {
namespace {

constexpr int kMarkSize = 13;  // check box square and radio button circle

// Returns a reference into the window's own title, so it holds only while that window exists and
// its title is left alone. The static empty string gives a control whose window is gone something
// lasting to refer to.
const std::string& titleOf(const Control& c) {
  static const std::string kNone;
  Window* w = windowManager().findOwn(c.window);
  return w == nullptr ? kNone : w->title;
}

// Folds every non-zero value to 1, so a BM_SETCHECK with 2 stores 1 and BM_GETCHECK answers 1. An
// unchanged value returns early and costs no repaint.
void setCheck(Control& c, UINT check) {
  UINT value = check == 0 ? 0 : 1;
  if (c.checked == value) return;
  c.checked = value;
  paintControl(c);
}

// The group is found by position in the dialog's control list, which keeps template order. With
// WS_GROUP on controls 1 and 4 and a click on 3, first walks back 3, 2, 1, then the loop visits 1,
// 2 and 3 and stops at 4. Without any WS_GROUP before the clicked button the group begins at
// control 0.
void clearRadioGroup(Control& clicked) {
  OpenDialog* dialog = dialogOfControl(clicked);
  if (dialog == nullptr) return;
  auto& all = dialog->controls;
  int n = static_cast<int>(all.size());
  int i = 0;
  while (i < n && all[static_cast<std::size_t>(i)].get() != &clicked) ++i;
  if (i == n) return;
  int first = i;
  while (first > 0 && (all[static_cast<std::size_t>(first)]->style & WS_GROUP) == 0) --first;
  for (int j = first; j < n; ++j) {
    Control& c = *all[static_cast<std::size_t>(j)];
    // The control at first normally carries WS_GROUP itself, so only a later one ends the group.
    if (j > first && (c.style & WS_GROUP) != 0) break;
    if (&c != &clicked && c.kind == ControlKind::RadioButton && c.automatic) setCheck(c, 0);
  }
}

void paintPushButton(Painter& p, const Control& c, const std::string& text, bool focused,
                     bool heavy, bool enabled) {
  RECT r = c.rect;
  p.fill(r, kFacePixel);
  // A black outline with its corners left out, a heavier one on the default button.
  p.fill(RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, kBlackPixel);
  p.fill(RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, kBlackPixel);
  p.fill(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, kBlackPixel);
  p.fill(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, kBlackPixel);
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  // The heavier border moves inner in by one more pixel, so the bevel and the text limits, both
  // measured from inner, move in with it.
  if (heavy) {
    p.frame(inner, kBlackPixel);
    inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  }
  // A pressed button loses its raised bevel and its text moves one pixel right and down.
  int shift = 0;
  if (c.pressed) {
    p.fill(RECT{inner.left, inner.top, inner.right, inner.top + 1}, kShadowPixel);
    p.fill(RECT{inner.left, inner.top, inner.left + 1, inner.bottom}, kShadowPixel);
    shift = 1;
  } else {
    p.bevel(inner, kHighlightPixel, kShadowPixel);
    p.bevel(RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1},
            kHighlightPixel, kShadowPixel);
  }
  int width = textWidth(text, true);
  int lineHeight = dialogFontMetrics().lineHeight;
  int x = r.left + (r.right - r.left - width) / 2 + shift;
  int y = r.top + (r.bottom - r.top - lineHeight) / 2 + shift;
  // The text and its focus rectangle stay inside the bevel. A text wider than that (a
  // long file title) has its focus rectangle drawn whole at the bevel and is cut inside it.
  RECT content{inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2};
  // For a plain button from 0 to 40 with a text 60 wide, content runs from 3 to 37 and x is -10.
  // The focus rectangle is then held to 3..37 and the text is cut to 4..36, which leaves the
  // dotted columns free of ink.
  RECT focus{std::max(x - 2, content.left), std::max(y, content.top), std::min(x + width + 2, content.right),
             std::min(y + lineHeight, content.bottom)};
  bool overflows = x - 2 < content.left || x + width + 2 > content.right;
  RECT textArea = overflows ? RECT{focus.left + 1, content.top, focus.right - 1, content.bottom} : r;
  // A second painter is needed because a clip is fixed at construction. Intersecting with p's clip
  // keeps the text inside the button as well as inside textArea.
  Painter(p.surface(), intersectRects(textArea, p.clip())).text(x, y, text, enabled ? kBlackPixel : kGreyTextPixel, true);
  if (focused && !text.empty()) p.dottedFrame(focus);
}

void paintMarkButton(Painter& p, const Control& c, const std::string& text, bool focused,
                     bool enabled) {
  RECT r = c.rect;
  p.fill(r, kFacePixel);
  int lineHeight = dialogFontMetrics().lineHeight;
  bool leftText = (c.style & BS_LEFTTEXT) != 0;
  // With BS_LEFTTEXT the mark sits at the right edge and the text ends 4 pixels before it;
  // otherwise the mark comes first and the text starts 4 pixels after it.
  int markLeft = leftText ? r.right - kMarkSize : r.left;
  int markTop = r.top + (r.bottom - r.top - kMarkSize) / 2;
  RECT mark{markLeft, markTop, markLeft + kMarkSize, markTop + kMarkSize};
  std::uint32_t ink = enabled ? kBlackPixel : kShadowPixel;
  if (c.kind == ControlKind::CheckBox) {
    p.fill(mark, kWindowPixel);
    p.frame(mark, ink);
    if (c.checked) {
      // Draws two crossing diagonals, each two pixels wide. At i = 2 they cover columns 2, 3 and
      // 9, 10; at i = 10 they cover 10, 11 and 1, 2, so columns 0 and 12, the outline, are never
      // touched.
      for (int i = 2; i < kMarkSize - 2; ++i) {
        p.pixel(mark.left + i, mark.top + i, ink);
        p.pixel(mark.right - 1 - i, mark.top + i, ink);
        p.pixel(mark.left + i + 1, mark.top + i, ink);
        p.pixel(mark.right - 2 - i, mark.top + i, ink);
      }
    }
  } else {
    // The centre is passed doubled because a 13-pixel mark has its centre on a half: from 0 to 13
    // it is 6.5, passed as 13.
    int cx2 = mark.left + mark.right;
    int cy2 = mark.top + mark.bottom;
    // The ring is a full disc in ink with a smaller window-coloured disc over it, so the order of
    // these two calls matters, and the dot has to come last.
    p.fillCircle(cx2, cy2, kMarkSize, ink);
    p.fillCircle(cx2, cy2, kMarkSize - 2, kWindowPixel);
    if (c.checked) p.fillCircle(cx2, cy2, 5, ink);
  }
  int width = textWidth(text, true);
  int x = leftText ? mark.left - 4 - width : mark.right + 4;
  int y = r.top + (r.bottom - r.top - lineHeight) / 2;
  Painter clipped(p.surface(), r);
  clipped.text(x, y, text, enabled ? kBlackPixel : kGreyTextPixel, true);
  if (focused && !text.empty()) {
    clipped.dottedFrame(RECT{x - 1, y, x + width + 1, y + lineHeight});
  } else if (focused) {
    // A button without a text shows its focus around its mark, or Tab would seem lost.
    clipped.dottedFrame(RECT{mark.left - 1, mark.top - 1, mark.right + 1, mark.bottom + 1});
  }
}

void paintGroupBox(Painter& p, const Control& c, const std::string& text, bool enabled) {
  RECT r = c.rect;
  int lineHeight = dialogFontMetrics().lineHeight;
  // The frame's top line runs through the middle of the caption's line height, not along the top
  // of the rectangle.
  int mid = r.top + lineHeight / 2;
  // An etched frame: a dark line with a light one beside it.
  p.frame(RECT{r.left, mid, r.right - 1, r.bottom - 1}, kShadowPixel);
  p.frame(RECT{r.left + 1, mid + 1, r.right, r.bottom}, kHighlightPixel);
  p.fill(RECT{r.left + 1, mid + 1, r.right - 2, mid + 2}, kHighlightPixel);
  if (!text.empty()) {
    int width = textWidth(text, true);
    int x = r.left + 8;
    // Erases the frame behind the caption with two pixels to spare on either side, so it must
    // follow the frame lines and precede the text.
    p.fill(RECT{x - 2, r.top, x + width + 2, r.top + lineHeight}, kFacePixel);
    Painter clipped(p.surface(), r);
    clipped.text(x, r.top, text, enabled ? kBlackPixel : kGreyTextPixel, true);
  }
}

}  // namespace

// The common end of a mouse click and of the space bar. The check state changes before the parent
// is told, so a BN_CLICKED handler that asks for BM_GETCHECK gets the new state. Clicking a radio
// button that is already checked still sends the notification.
void clickButton(Control& c) {
  if (!IsWindowEnabled(c.window)) return;
  if (c.kind == ControlKind::CheckBox && c.automatic) setCheck(c, c.checked ? 0 : 1);
  if (c.kind == ControlKind::RadioButton && c.automatic) {
    setCheck(c, 1);
    clearRadioGroup(c);
  }
  // Kept last because the handler runs inside this call and may end the dialog; the control is not
  // touched afterwards.
  if (c.kind != ControlKind::GroupBox) notifyParent(c, BN_CLICKED);
}

void paintButton(Control& c, bool focused, bool showsDefault) {
  OpenDialog* dialog = dialogOfControl(c);
  // A control has no surface of its own and draws into its dialog's, clipped to its own rectangle.
  // With no open dialog there is nothing to draw on.
  Surface* surface = dialog == nullptr ? nullptr : &windowManager().findOwn(dialog->window)->surface;
  if (surface == nullptr) return;
  Painter p(*surface, c.rect);
  bool enabled = IsWindowEnabled(c.window) != FALSE;
  const std::string& text = titleOf(c);
  switch (c.kind) {
    case ControlKind::PushButton:
      paintPushButton(p, c, text, focused, showsDefault, enabled);
      break;
    case ControlKind::GroupBox:
      paintGroupBox(p, c, text, enabled);
      break;
    default:
      paintMarkButton(p, c, text, focused, enabled);
      break;
  }
}

LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* c = findControl(window);
  if (c == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case BM_GETCHECK:
      return static_cast<LRESULT>(c->checked);
    case BM_SETCHECK:
      // Setting the check by message neither sends BN_CLICKED nor clears the rest of a radio
      // group; only clickButton does that. Push buttons and group boxes ignore it.
      if (c->kind == ControlKind::CheckBox || c->kind == ControlKind::RadioButton) {
        setCheck(*c, wParam);
      }
      return 0;
    case WM_KEYDOWN:
      // Space acts at once on key down, without the pressed look that a mouse click goes through.
      if (wParam == VK_SPACE) clickButton(*c);
      return 0;
    // These change only how the button looks. paintButton reads the enabled state afresh, so a
    // repaint is enough.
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
