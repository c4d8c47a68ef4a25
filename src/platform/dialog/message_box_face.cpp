#include "platform/dialog/message_box_face.h"

#include <algorithm>

#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"

namespace platform {
namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;
constexpr int kMinWidth = 280;  // room for a decorated caption
constexpr int kMaxWidth = 1600;
constexpr int kMaxLines = 60;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kYellow = 0xFFFF00;

void paintIcon(Painter& p, BoxIcon icon, RECT r) {
  int cx2 = r.left + r.right;
  int cy2 = r.top + r.bottom;
  int x = (r.left + r.right) / 2;
  switch (icon) {
    case BoxIcon::Information:
    case BoxIcon::Question:
      // A white speech bubble with a blue letter.
      p.fillCircle(cx2, cy2 - 4, 30, kBlackPixel);
      p.fillCircle(cx2, cy2 - 4, 27, kWindowPixel);
      for (int i = 0; i < 6; ++i) {
        p.fill(RECT{x - 6 + i, r.bottom - 6 + i, x - 1, r.bottom - 5 + i}, kBlackPixel);
        p.fill(RECT{x - 5 + i, r.bottom - 7 + i, x - 2, r.bottom - 6 + i}, kWindowPixel);
      }
      if (icon == BoxIcon::Information) {
        p.fill(RECT{x - 2, r.top + 5, x + 2, r.top + 9}, kBlue);
        p.fill(RECT{x - 4, r.top + 12, x + 2, r.top + 14}, kBlue);
        p.fill(RECT{x - 2, r.top + 12, x + 2, r.top + 23}, kBlue);
        p.fill(RECT{x - 4, r.top + 23, x + 4, r.top + 25}, kBlue);
      } else {
        p.fill(RECT{x - 5, r.top + 6, x + 5, r.top + 9}, kBlue);
        p.fill(RECT{x + 3, r.top + 8, x + 6, r.top + 14}, kBlue);
        p.fill(RECT{x - 1, r.top + 13, x + 4, r.top + 16}, kBlue);
        p.fill(RECT{x - 1, r.top + 15, x + 2, r.top + 19}, kBlue);
        p.fill(RECT{x - 1, r.top + 21, x + 2, r.top + 24}, kBlue);
      }
      break;
    case BoxIcon::Exclamation:
      // A yellow triangle with a black "!".
      for (int row = 0; row < 30; ++row) {
        int half = row / 2 + 1;
        p.fill(RECT{x - half - 1, r.top + 1 + row, x + half + 1, r.top + 2 + row}, kBlackPixel);
        if (row > 1 && row < 29) {
          p.fill(RECT{x - half + 1, r.top + 1 + row, x + half - 1, r.top + 2 + row}, kYellow);
        }
      }
      p.fill(RECT{x - 2, r.top + 9, x + 2, r.top + 21}, kBlackPixel);
      p.fill(RECT{x - 2, r.top + 23, x + 2, r.top + 27}, kBlackPixel);
      break;
    case BoxIcon::Hand:
      // A red disc with a white cross.
      p.fillCircle(cx2, cy2, 30, kBlackPixel);
      p.fillCircle(cx2, cy2, 28, kRed);
      for (int i = 8; i < 24; ++i) {
        p.fill(RECT{r.left + i - 1, r.top + i, r.left + i + 2, r.top + i + 1}, kWindowPixel);
        p.fill(RECT{r.right - i - 2, r.top + i, r.right - i + 1, r.top + i + 1}, kWindowPixel);
      }
      break;
    case BoxIcon::None:
      break;
  }
}

}  // namespace

BoxIcon iconOfStyle(UINT style) {
  switch (style & 0xF0) {
    case MB_ICONHAND:
      return BoxIcon::Hand;
    case MB_ICONQUESTION:
      return BoxIcon::Question;
    case MB_ICONEXCLAMATION:
      return BoxIcon::Exclamation;
    case MB_ICONINFORMATION:
      return BoxIcon::Information;
    default:
      return BoxIcon::None;
  }
}

MessageBoxFace layoutMessageBox(const std::string& text, UINT style) {
  MessageBoxFace face;
  face.icon = iconOfStyle(style);
  std::size_t start = 0;
  while (start <= text.size() && static_cast<int>(face.lines.size()) < kMaxLines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    face.lines.push_back(line);
    start = end + 1;
  }
  face.lineHeight = dialogFontMetrics().lineHeight;
  int textLeft = kMargin + (face.icon == BoxIcon::None ? 0 : kIconSize + kMargin);
  int textWidthPx = 0;
  for (const std::string& line : face.lines) textWidthPx = std::max(textWidthPx, textWidth(line));
  face.width = std::clamp(textLeft + textWidthPx + kMargin, kMinWidth, kMaxWidth);
  int textHeight = face.lineHeight * static_cast<int>(face.lines.size());
  int bodyHeight = std::max(textHeight, face.icon == BoxIcon::None ? 0 : kIconSize);
  face.height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
  face.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
  int left = (face.width - kButtonWidth) / 2;
  int top = face.height - kMargin - kButtonHeight;
  face.button = RECT{left, top, left + kButtonWidth, top + kButtonHeight};
  return face;
}

void paintMessageBox(HWND box, const MessageBoxFace& face) {
  Surface* surface = windowSurface(box);
  if (surface == nullptr) return;
  Painter p(*surface, RECT{0, 0, surface->width, surface->height});
  p.fill(RECT{0, 0, surface->width, surface->height}, kFacePixel);
  paintIcon(p, face.icon, face.iconRect);
  int textLeft = face.icon == BoxIcon::None ? kMargin : face.iconRect.right + kMargin;
  int textHeight = face.lineHeight * static_cast<int>(face.lines.size());
  int y = kMargin;
  if (face.icon != BoxIcon::None && textHeight < kIconSize) y += (kIconSize - textHeight) / 2;
  for (const std::string& line : face.lines) {
    p.text(textLeft, y, line, kBlackPixel);
    y += face.lineHeight;
  }
  // The OK button: the default push button of a dialog, with the focus.
  const RECT& b = face.button;
  p.fill(RECT{b.left + 1, b.top, b.right - 1, b.top + 1}, kBlackPixel);
  p.fill(RECT{b.left + 1, b.bottom - 1, b.right - 1, b.bottom}, kBlackPixel);
  p.fill(RECT{b.left, b.top + 1, b.left + 1, b.bottom - 1}, kBlackPixel);
  p.fill(RECT{b.right - 1, b.top + 1, b.right, b.bottom - 1}, kBlackPixel);
  RECT inner{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
  p.frame(inner, kBlackPixel);
  inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  p.bevel(inner, kHighlightPixel, kShadowPixel);
  p.bevel(RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, kHighlightPixel,
          kShadowPixel);
  int w = textWidth("OK");
  int tx = (b.left + b.right - w) / 2;
  int ty = b.top + (b.bottom - b.top - face.lineHeight) / 2;
  p.text(tx, ty, "OK", kBlackPixel);
  p.dottedFrame(RECT{tx - 2, ty, tx + w + 2, ty + face.lineHeight});
  presentWindow(box);
}

}  // namespace platform
