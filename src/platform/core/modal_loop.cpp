/*
 * Tests done before each GetMessage, so a dispatched message that satisfies it ends the loop
 * without another wait.
 */
#include "platform/core/modal_loop.h"

#include "platform/win16.h"

namespace platform {

bool runModalLoop(const std::function<bool()>& done) {
  while (!done()) {
    MSG msg;
    if (!GetMessage(&msg, 0, 0, 0)) {
      PostQuitMessage(msg.wParam);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

}  // namespace platform
