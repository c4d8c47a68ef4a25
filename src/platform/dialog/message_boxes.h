// What the runner and tests may ask about open message boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

struct MessageBoxInfo {
  HWND window = 0;
  std::string text;
  UINT style = 0;
};

// Open boxes, innermost last.
std::vector<MessageBoxInfo> openMessageBoxes();

}  // namespace platform
