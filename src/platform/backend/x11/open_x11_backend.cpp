#include "platform/backend/x11/open_x11_backend.h"

#include "platform/backend/x11/x11_backend.h"
#include "platform/core/system_menu.h"
#include "platform/core/window_access.h"

namespace platform {

std::unique_ptr<Backend> openX11Backend(std::string* error) {
  return X11Backend::open(
      error,
      [](NativeWindow window, UINT message, WPARAM w, LPARAM l) {
        PostMessage(handleForNative(window), message, w, l);
      },
      [](NativeWindow window, int x, int y) { moveIconTo(handleForNative(window), x, y); });
}

}  // namespace platform
