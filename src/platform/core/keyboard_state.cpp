/*
 * Keeps one flag for each virtual key in a table that key messages update and GetKeyState reads.
 */
#include "platform/core/keyboard_state.h"

#include <array>

namespace platform {
namespace {

std::array<bool, 256>& keysDown() {
  static std::array<bool, 256> down{};
  return down;
}

}  // namespace

void noteKeyMessage(const MSG& msg) {
  bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  if (!down && !up) return;
  keysDown()[msg.wParam & 0xFF] = down;
}

void clearKeyboardState() { keysDown().fill(false); }

}  // namespace platform

std::int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // Just the high bit is reported, so the result is negative while the key is down; the toggle bit
  // stays 0.
  return platform::keysDown()[static_cast<std::size_t>(virtualKey)]
             ? static_cast<std::int16_t>(0x8000)
             : 0;
}
