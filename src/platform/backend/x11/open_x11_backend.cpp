#include "platform/backend/x11/open_x11_backend.h"

#include <cstdio>

#include "platform/backend/x11/x11_backend.h"
#include "platform/core/system_menu.h"
#include "platform/core/window_access.h"

namespace platform {

std::unique_ptr<Backend> openX11Backend(std::string* error, std::function<void()> endRequested) {
  auto backend = X11Backend::open(
      error,
      [](NativeWindow window, UINT message, WPARAM w, LPARAM l) {
        PostMessage(handleForNative(window), message, w, l);
      },
      [](NativeWindow window, int x, int y) { moveIconTo(handleForNative(window), x, y); });
  if (!backend) return nullptr;
  backend->onWindowGone([](NativeWindow window) { nativeWindowGone(window); });
  if (endRequested && !backend->catchEndSignals(std::move(endRequested)))
    std::fprintf(stderr, "horlogix: cannot catch the end signals; a logout will not save the settings\n");
  return backend;
}

void restoreTitlesLeftDecorated(Backend& backend) {
  if (auto* x11 = dynamic_cast<X11Backend*>(&backend)) x11->restoreTitlesLeftDecorated();
}

}  // namespace platform
