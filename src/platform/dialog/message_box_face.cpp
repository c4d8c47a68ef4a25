/*
 * Works out how a message box looks before its window exists, and draws it once there is one.
 * layoutMessageBox picks the icon, wraps the text, shortens it to the work area and derives the
 * size and the button's rectangle, all in client pixels. The caller sizes the window from that
 * face, tests clicks against its button and hands it to paintMessageBox. The two halves share
 * nothing but the face and the constants, so a change of spacing has to be made in both. Wrapping
 * gets its measuring function as an argument and so depends on no font.
 */
#include "platform/dialog/message_box_face.h"

#include <algorithm>

#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_frame.h"
#include "platform/gdi/text_decoding.h"

namespace platform {
namespace {

constexpr int kMargin = 16;
// The shapes in paintIcon are drawn with fixed offsets for this size; another value would need
// them redrawn.
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;
constexpr int kMinWidth = 280;  // room for a decorated caption
constexpr int kMaxLines = 1000;  // far more than any work area holds
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kYellow = 0xFFFF00;

// cx2 and cy2 are sums of opposite edges, twice the centre, so cy2 - 4 lifts the bubble by 2
// pixels. Outlines come from painting order: a black shape first, then a smaller coloured one over
// it.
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
        // The half width grows by one every second row, from 1 to 15, so the black base is 32
        // pixels wide, the whole icon. Yellow stays 2 pixels inside on both sides, and the first
        // two rows and the last stay black as tip and base.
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

// A combining mark or joiner stays with the character before it.
bool clingsToPrevious(char32_t c) {
  // The ranges are half-open. Besides accents they take in Hebrew and Arabic marks, variation
  // selectors and the emoji skin tones, which would show up as stray signs at the start of a line.
  return (c >= 0x300 && c < 0x370) || (c >= 0x483 && c < 0x48A) || (c >= 0x591 && c < 0x5C8) ||
         (c >= 0x610 && c < 0x61B) || (c >= 0x64B && c < 0x660) || c == 0x670 || c == 0x200C ||
         c == 0x200D || (c >= 0x20D0 && c < 0x2100) || (c >= 0xFE00 && c < 0xFE10) ||
         (c >= 0xFE20 && c < 0xFE30) || (c >= 0x1F3FB && c < 0x1F400) || (c >= 0xE0100 && c < 0xE01F0);
}

// Where characters may be split: the byte offsets after each whole character.
std::vector<std::size_t> characterEnds(std::string_view word) {
  std::vector<std::size_t> ends;
  int count = static_cast<int>(word.size());
  for (int i = 0; i < count;) {
    char32_t c = nextCharacter(word.data(), count, &i);
    // "e", a two-byte combining accent and "x" give the ends 3 and 4: the accent moves the end of
    // the "e" instead of adding one. A mark at the very start has nothing to cling to and counts
    // as a character.
    if (!ends.empty() && clingsToPrevious(c)) {
      ends.back() = static_cast<std::size_t>(i);
    } else {
      ends.push_back(static_cast<std::size_t>(i));
    }
  }
  return ends;
}

// Fills each line greedily, measuring the whole candidate and not a sum of words. At one unit per
// character and a maxWidth of 5, "ab cd efghijk" becomes "ab cd", "efghi" and "jk". out must come
// in empty, because its emptiness tells whether this line has produced anything yet.
void wrapLine(std::string_view line, int maxWidth, const std::function<int(std::string_view)>& width,
              std::vector<std::string>* out) {
  std::string current;
  bool any = false;  // whether `current` holds a word yet
  std::size_t at = 0;
  auto flush = [&] {
    out->push_back(current);
    current.clear();
    any = false;
  };
  while (true) {
    std::size_t wordStart = line.find_first_not_of(' ', at);
    if (wordStart == std::string_view::npos) break;
    std::size_t wordEnd = line.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = line.size();
    std::string_view blanks = line.substr(at, wordStart - at);
    std::string_view word = line.substr(wordStart, wordEnd - wordStart);
    // The blanks before a word stay unless the line breaks there (an indented first
    // line keeps its indent).
    bool keepsBlanks = any || at == 0;
    at = wordEnd;
    std::string candidate = current;
    if (keepsBlanks) candidate.append(blanks);
    candidate.append(word);
    if (width(candidate) <= maxWidth) {
      current = std::move(candidate);
      any = true;
      continue;
    }
    // Without a word in current there is nothing to flush, and doing so would add an empty line.
    // That happens when the first word's indent makes it too wide; the word is then tried again
    // without the indent.
    if (any) flush();
    if (width(word) <= maxWidth) {
      current.assign(word);
      any = true;
      continue;
    }
    // A word wider than the line: as many whole characters as fit on each line (at
    // least one, so the text always moves on).
    std::vector<std::size_t> ends = characterEnds(word);
    std::size_t from = 0;
    std::size_t k = 0;
    while (k < ends.size()) {
      std::size_t fit = k;
      while (fit + 1 < ends.size() && width(word.substr(from, ends[fit + 1] - from)) <= maxWidth) ++fit;
      current.assign(word.substr(from, ends[fit] - from));
      any = true;
      from = ends[fit];
      k = fit + 1;
      // The last piece is not flushed, so the next word can still join it on the same line.
      if (k < ends.size()) flush();
    }
  }
  // Blanks at the end stay where they fit; an empty line stays a line of its own.
  std::string_view trailing = line.substr(std::min(at, line.size()));
  // Only a line without words gets here: its blanks are kept if they fit, otherwise it becomes an
  // empty line.
  if (!any && out->empty()) {
    current.assign(trailing);
    if (width(current) > maxWidth) current.clear();
  } else if (any && width(current + std::string(trailing)) <= maxWidth) {
    current.append(trailing);
  }
  if (any || out->empty()) flush();
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= lets a text that ends in a newline yield a last empty line ("a\n" gives "a" and ""),
  // and an empty text one empty line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A fresh vector for each line: if wrapLine appended straight to lines, it would find them not
    // empty and drop blank lines.
    std::vector<std::string> wrapped;
    wrapLine(line, maxWidth, width, &wrapped);
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    start = end + 1;
  }
  return lines;
}

BoxIcon iconOfStyle(UINT style) {
  // The icon is one number in these four bits, not a set of flags (MB_ICONEXCLAMATION contains the
  // bits of both MB_ICONHAND and MB_ICONQUESTION), so it is compared as a whole.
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

MessageBoxFace layoutMessageBox(const std::string& text, UINT style, const RECT& workArea) {
  MessageBoxFace face;
  face.icon = iconOfStyle(style);
  face.lineHeight = dialogFontMetrics().lineHeight;
  RECT insets = dialogFrameInsets(WS_CAPTION);
  int frameWidth = insets.left + insets.right;
  int frameHeight = insets.top + insets.bottom;
  int areaWidth = std::max(0, workArea.right - workArea.left);
  int areaHeight = std::max(0, workArea.bottom - workArea.top);
  // The widest face: five eighths of the work area with the frame, but no narrower
  // than the minimum where the work area has room for that.
  int widest = std::max(areaWidth * 5 / 8 - frameWidth, std::min(kMinWidth, areaWidth - frameWidth));
  int textLeft = kMargin + (face.icon == BoxIcon::None ? 0 : kIconSize + kMargin);
  int textRoom = std::max(1, widest - textLeft - kMargin);
  face.lines = wrapText(text, textRoom, [](std::string_view line) { return textWidth(line); });
  // Lines beyond the work area's height are left out, the last one shown ending in "…".
  int roomForLines = (areaHeight - frameHeight - 3 * kMargin - kButtonHeight) / std::max(1, face.lineHeight);
  // The three margins lie above the text, between text and button, and below the button. A height
  // of 480 with a 26-pixel frame and 16-pixel lines leaves room for 23. The clamp also turns a
  // negative room into 1 before the cast to an unsigned type.
  std::size_t most = static_cast<std::size_t>(std::clamp(roomForLines, 1, kMaxLines));
  if (face.lines.size() > most) {
    face.lines.resize(most);
    std::string& last = face.lines.back();
    std::vector<std::size_t> ends = characterEnds(last);
    // Drops whole characters from the end until the rest fits together with the ellipsis; if none
    // fits, the ellipsis stands alone.
    std::size_t keep = ends.size();
    while (keep > 0 && textWidth(last.substr(0, ends[keep - 1]) + "\u2026") > textRoom) --keep;
    last = last.substr(0, keep > 0 ? ends[keep - 1] : 0) + "\u2026";
  }
  int textWidthPx = 0;
  for (const std::string& line : face.lines) textWidthPx = std::max(textWidthPx, textWidth(line));
  // std::clamp needs its lower bound no higher than the upper one; the min and max around widest
  // keep that true even when a tiny work area makes widest negative.
  face.width = std::clamp(textLeft + textWidthPx + kMargin, std::min(kMinWidth, widest), std::max(widest, 1));
  int textHeight = face.lineHeight * static_cast<int>(face.lines.size());
  int bodyHeight = std::max(textHeight, face.icon == BoxIcon::None ? 0 : kIconSize);
  face.height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
  // Filled in without an icon too, so face.icon has to be tested before this is used.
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
  // Has to match textLeft in layoutMessageBox (64 with an icon, 16 without), since the lines were
  // wrapped for the room to the right of it.
  int textLeft = face.icon == BoxIcon::None ? kMargin : face.iconRect.right + kMargin;
  int textHeight = face.lineHeight * static_cast<int>(face.lines.size());
  int y = kMargin;
  // Text lower than the icon is centred beside it: one 16-pixel line starts at 24. Taller text
  // starts level with the icon's top.
  if (face.icon != BoxIcon::None && textHeight < kIconSize) y += (kIconSize - textHeight) / 2;
  for (const std::string& line : face.lines) {
    p.text(textLeft, y, line, kBlackPixel);
    y += face.lineHeight;
  }
  // The OK button: the default push button of a dialog, with the focus.
  const RECT& b = face.button;
  // Four separate edges instead of a frame leave out the corner pixels, which rounds the button.
  // The black frame inside them doubles the outline.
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
