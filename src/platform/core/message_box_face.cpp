/*
 * Turns message text into box geometry, then draws the box from it. Layout splits and measures the
 * lines and stores them with the sizes and button rectangle in a MessageBoxFace; painting reads
 * that face and measures nothing again. Both steps use the font from createPlatformFont, so the
 * measured extents match the drawn text.
 */
#include "platform/core/message_box_face.h"

#include <algorithm>

#include "platform/core/platform_look.h"
#include "platform/core/surface.h"
#include "platform/gdi/device_context.h"

namespace platform {
namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;
constexpr int kMinWidth = 280;  // room for a decorated caption
constexpr int kMaxWidth = 1600;
constexpr int kMaxLines = 60;
constexpr COLORREF kFace = kFaceColour;
constexpr COLORREF kDark = kShadowColour;
constexpr COLORREF kLight = kHighlightColour;
constexpr COLORREF kText = kTextColour;

}  // namespace

MessageBoxFace layoutMessageBox(const std::string& text) {
  MessageBoxFace face;
  std::size_t start = 0;
  // The <= lets empty text yield one empty line, and "a\n" yield "a" and an empty line. Lines past
  // kMaxLines are dropped.
  while (start <= text.size() && static_cast<int>(face.lines.size()) < kMaxLines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    face.lines.push_back(line);
    start = end + 1;
  }
  // Measuring needs a device context but draws nothing, so one pixel is enough.
  Surface scratch;
  scratch.resize(1, 1);
  HDC dc = openSurfaceDC(scratch, RECT{0, 0, 1, 1});
  HFONT font = createPlatformFont();
  HGDIOBJ old = SelectObject(dc, font);
  int textWidth = 0;
  face.lineHeight = 16;
  for (const std::string& line : face.lines) {
    DWORD extent = GetTextExtent(dc, line.c_str(), static_cast<int>(line.size()));
    textWidth = std::max(textWidth, static_cast<int>(extent & 0xFFFF));
    face.lineHeight = std::max(face.lineHeight, static_cast<int>(extent >> 16));
  }
  // The font must be deselected before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  closeSurfaceDC(dc);

  // A 200-pixel line needs 232 with margins, which is raised to 280; the button then starts at
  // (280 - 72) / 2 = 104.
  face.width = std::clamp(textWidth + 2 * kMargin, kMinWidth, kMaxWidth);
  int textHeight = face.lineHeight * static_cast<int>(face.lines.size());
  // One 16-pixel line gives 16 + 16 + 16 + 24 + 16 = 88, placing the button's top at 48.
  face.height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
  int left = (face.width - kButtonWidth) / 2;
  int top = face.height - kMargin - kButtonHeight;
  face.button = RECT{left, top, left + kButtonWidth, top + kButtonHeight};
  return face;
}

void paintMessageBox(HWND box, const MessageBoxFace& face) {
  HDC dc = GetDC(box);
  if (dc == 0) return;
  fillRect(dc, RECT{0, 0, face.width, face.height}, kFace);
  HFONT font = createPlatformFont();
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, kText);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  int y = kMargin;
  for (const std::string& line : face.lines) {
    ExtTextOut(dc, kMargin, y, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
    y += face.lineHeight;
  }
  // The button: a raised bevel with its caption in the middle.
  const RECT& b = face.button;
  fillRect(dc, RECT{b.left, b.top, b.right, b.top + 1}, kLight);
  fillRect(dc, RECT{b.left, b.top, b.left + 1, b.bottom}, kLight);
  fillRect(dc, RECT{b.left, b.bottom - 1, b.right, b.bottom}, kDark);
  fillRect(dc, RECT{b.right - 1, b.top, b.right, b.bottom}, kDark);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  // With TA_CENTER, x is the caption's middle; a 16-pixel line starts 4 pixels below the button's
  // top.
  ExtTextOut(dc, (b.left + b.right) / 2, b.top + (b.bottom - b.top - face.lineHeight) / 2, 0,
             nullptr, "OK", 2, nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(box, dc);
}

}  // namespace platform
