// Static controls: text (left-aligned or centred, broken into lines at blanks to fit the
// control's width), an icon from the resource table, and a black frame.
//
// Line breaking keeps runs of blanks as written: a run that fits stays on its line, a run
// that does not fit ends the line and is dropped there, so blanks can push the next word
// onto the next line, which is how templates line up columns in their texts. A word wider
// than the control is not broken: it is cut off at the control's edge.
#include <string>
#include <vector>

#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_state.h"
#include "platform/gdi/icon_drawing.h"

namespace platform {
namespace {

struct Token {
  std::string text;
  bool blank = false;
  bool newline = false;
};

std::vector<Token> tokenize(const std::string& text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      tokens.push_back(Token{"", false, true});
      ++i;
      continue;
    }
    bool blank = c == ' ' || c == '\t';
    std::size_t j = i;
    while (j < text.size() && text[j] != '\n' && text[j] != '\r' &&
           ((text[j] == ' ' || text[j] == '\t') == blank)) {
      ++j;
    }
    tokens.push_back(Token{text.substr(i, j - i), blank, false});
    i = j;
  }
  return tokens;
}

void trimTrailingBlanks(std::string& line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
}

}  // namespace

std::vector<std::string> wrapStaticText(const std::string& text, int width, bool mnemonics) {
  std::vector<std::string> lines;
  std::string line;
  int lineWidth = 0;
  bool wrapped = false;  // the current line began at an automatic break
  auto breakLine = [&] {
    trimTrailingBlanks(line);
    lines.push_back(line);
    line.clear();
    lineWidth = 0;
    wrapped = true;
  };
  for (const Token& t : tokenize(text)) {
    if (t.newline) {
      lines.push_back(line);
      line.clear();
      lineWidth = 0;
      wrapped = false;
      continue;
    }
    int w = textWidth(t.text, mnemonics);
    if (t.blank) {
      if (wrapped && line.empty()) continue;
      if (lineWidth + w <= width) {
        line += t.text;
        lineWidth += w;
      } else {
        breakLine();
      }
      continue;
    }
    if (lineWidth + w > width && !line.empty()) breakLine();
    // A word wider than the control stays whole on its line and is cut at the edge.
    line += t.text;
    lineWidth += w;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void paintStatic(Control& c) {
  OpenDialog* dialog = dialogOfControl(c);
  Window* dw = dialog == nullptr ? nullptr : windowManager().findOwn(dialog->window);
  Window* w = windowManager().findOwn(c.window);
  if (dw == nullptr || w == nullptr) return;
  Painter p(dw->surface, c.rect);
  const RECT& r = c.rect;
  switch (c.kind) {
    case ControlKind::StaticFrame:
      p.frame(r, kBlackPixel);
      return;
    case ControlKind::StaticIcon: {
      p.fill(r, kFacePixel);
      const std::uint32_t* pixels = nullptr;
      int width = 0, height = 0;
      if (!iconPixels(c.icon, &pixels, &width, &height)) return;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          p.pixel(r.left + x, r.top + y, pixels[static_cast<std::size_t>(y) * width + x]);
        }
      }
      return;
    }
    default:
      break;
  }
  p.fill(r, kFacePixel);
  std::uint32_t ink = w->enabled ? kBlackPixel : kGreyTextPixel;
  int width = r.right - r.left;
  int lineHeight = dialogFontMetrics().lineHeight;
  int y = r.top;
  bool centred = (c.style & 0x0F) == SS_CENTER;
  bool mnemonics = (c.style & SS_NOPREFIX) == 0;
  for (const std::string& line : wrapStaticText(w->title, width, mnemonics)) {
    if (y >= r.bottom) break;
    int x = centred ? r.left + (width - textWidth(line, mnemonics)) / 2 : r.left;
    p.text(x, y, line, ink, mnemonics);
    y += lineHeight;
  }
}

LRESULT staticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* c = findControl(window);
  if (c == nullptr) return DefWindowProc(window, message, wParam, lParam);
  if (message == WM_ENABLE) {
    paintControl(*c);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace platform
