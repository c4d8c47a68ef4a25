// How a message box looks: its icon (the one its style asks for), its text in lines, its
// size and the place of its OK button, and the painting of it in the look of the dialogs.
// The text is measured in the dialog font before the box exists, so the native window is
// made at its final size.
//
// Long text wraps: the box, frame included, is at most five eighths of the work area's
// width (or its minimum width where that is more, though never wider than the work
// area), its lines break at blanks, a word too long for a line breaks between
// characters, and the box grows downwards; text that would make it taller than the work
// area ends with "…" on the last line that fits.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win16.h"

namespace platform {

enum class BoxIcon { None, Information, Exclamation, Hand, Question };

struct MessageBoxFace {
  std::vector<std::string> lines;
  BoxIcon icon = BoxIcon::None;
  int width = 0;   // the client area
  int height = 0;
  int lineHeight = 0;
  RECT iconRect;
  RECT button;
};

BoxIcon iconOfStyle(UINT style);
// `workArea` is the part of the screen the box must stay inside.
MessageBoxFace layoutMessageBox(const std::string& text, UINT style, const RECT& workArea);

// The lines of `text` no wider than `maxWidth` as `width` measures them: each line of the
// text ("\n", "\r\n") broken at blanks (the blanks at a break are dropped), a word wider
// than a line broken between whole characters.
std::vector<std::string> wrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& width);
void paintMessageBox(HWND box, const MessageBoxFace& face);

}  // namespace platform
