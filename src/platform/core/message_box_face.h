// How a message box looks: its text in lines, its size and the place of its OK button,
// and the painting of it. The text is measured in the box's font before the box exists,
// so the native window is made at its final size.
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

struct MessageBoxFace {
  std::vector<std::string> lines;
  int width = 0;
  int height = 0;
  int lineHeight = 0;
  RECT button;
};

MessageBoxFace layoutMessageBox(const std::string& text);
void paintMessageBox(HWND box, const MessageBoxFace& face);

}  // namespace platform
