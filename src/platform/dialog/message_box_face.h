// How a message box looks: its icon (the one its style asks for), its text in lines, its
// size and the place of its OK button, and the painting of it in the look of the dialogs.
// The text is measured in the dialog font before the box exists, so the native window is
// made at its final size.
#pragma once

#include <string>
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
MessageBoxFace layoutMessageBox(const std::string& text, UINT style);
void paintMessageBox(HWND box, const MessageBoxFace& face);

}  // namespace platform
