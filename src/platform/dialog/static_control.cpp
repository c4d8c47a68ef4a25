// Static controls: text (left-aligned or centred, broken into lines at blanks to fit the
// control's width), an icon from the resource table, and a black frame.
//
// Line breaking keeps runs of blanks as written: a run that fits stays on its line, a run
// that does not fit ends the line and is dropped there, so blanks can push the next word
// onto the next line, which is how templates line up columns in their texts. A word wider
// than the control is not broken: it is cut off at the control's edge.
//
// The templates' runs of blanks were counted in a face about as wide as its average letter
// for every character, blanks included; ours is narrower, blanks most of all. So a run of
// two or more blanks also ends the line when the line with the run, counted at the average
// letter width per character, would pass the right edge: a run meant to push the next
// word down still does so. Single blanks, and the widths drawn, are our face's own.
//
// A one-line text in two columns, in a stack of such texts with the same left edge, has
// its second column at the same place as the others' (see secondColumnStop).
#include <algorithm>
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
      // A run of blanks is tested as the template counted it: the line and the run at
      // the average letter width per character.
      bool fits = lineWidth + w <= width;
      if (t.text.size() >= 2) {
        int counted = static_cast<int>(decodeUtf8(line).size() + t.text.size());
        fits = fits && counted * dialogFontMetrics().averageWidth <= width;
      }
      if (fits) {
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

bool splitColumns(const std::string& text, TextColumns* out) {
  if (text.find_first_of("\r\n\t") != std::string::npos) return false;
  std::size_t wordStart = text.find_first_not_of(' ');
  if (wordStart == std::string::npos) return false;
  std::size_t run = text.find("  ", wordStart);
  if (run == std::string::npos) return false;
  std::size_t second = text.find_first_not_of(' ', run);
  if (second == std::string::npos) return false;
  out->first = text.substr(0, run);
  out->blanks = text.substr(run, second - run);
  out->second = text.substr(second);
  return true;
}

int secondColumnStop(const std::vector<TextColumns>& stack, bool mnemonics) {
  int widest = 0;
  int narrowestRun = -1;
  for (const TextColumns& columns : stack) {
    widest = std::max(widest, textWidth(columns.first, mnemonics));
    int run = textWidth(columns.blanks, mnemonics);
    if (narrowestRun < 0 || run < narrowestRun) narrowestRun = run;
  }
  return widest + std::max(0, narrowestRun);
}

namespace {

bool isTextLine(const Control& c) {
  int lineHeight = dialogFontMetrics().lineHeight;
  return c.kind == ControlKind::StaticText && (c.style & 0x0F) == SS_LEFT && c.rect.bottom - c.rect.top < 2 * lineHeight;
}

// The second column's stop for a one-line two-column text: the stack is the run of such
// texts at the same left edge, each at most two lines below the one before. -1 when the
// text is not in columns.
int columnStopOf(const Control& c, const std::string& text, bool mnemonics) {
  TextColumns own;
  if (!isTextLine(c) || !splitColumns(text, &own)) return -1;
  OpenDialog* dialog = dialogOfControl(c);
  if (dialog == nullptr) return -1;
  struct Member {
    int top;
    TextColumns columns;
  };
  std::vector<Member> candidates;
  for (const auto& other : dialog->controls) {
    if (other->rect.left != c.rect.left || !isTextLine(*other)) continue;
    Window* w = windowManager().findOwn(other->window);
    TextColumns columns;
    if (w != nullptr && splitColumns(w->title, &columns)) candidates.push_back(Member{other->rect.top, columns});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Member& a, const Member& b) { return a.top < b.top; });
  int reach = 2 * dialogFontMetrics().lineHeight;
  std::size_t at = 0;
  while (at < candidates.size() && candidates[at].top != c.rect.top) ++at;
  if (at == candidates.size()) return -1;
  std::size_t first = at, last = at;
  while (first > 0 && candidates[first].top - candidates[first - 1].top <= reach) --first;
  while (last + 1 < candidates.size() && candidates[last + 1].top - candidates[last].top <= reach) ++last;
  std::vector<TextColumns> stack;
  for (std::size_t i = first; i <= last; ++i) stack.push_back(candidates[i].columns);
  return secondColumnStop(stack, mnemonics);
}

}  // namespace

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
  if (int stop = columnStopOf(c, w->title, mnemonics); stop >= 0) {
    TextColumns columns;
    splitColumns(w->title, &columns);
    p.text(r.left, y, columns.first, ink, mnemonics);
    p.text(r.left + stop, y, columns.second, ink, mnemonics);
    return;
  }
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
