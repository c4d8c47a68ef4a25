/*
 * Joins the X11 backend to the core through callbacks, which turn native windows into the core's
 * handles before calling it. The backend is opened first; the panel and title functions then take
 * any backend and do nothing unless it is the X11 one.
 */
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
  // An empty callback skips this step. A failure is only reported on stderr, and the backend is
  // still returned.
  if (endRequested && !backend->catchEndSignals(std::move(endRequested)))
    std::fprintf(stderr, "horlogix: cannot catch the end signals; a logout will not save the settings\n");
  return backend;
}

void useIconPanel(Backend& backend) {
  auto* x11 = dynamic_cast<X11Backend*>(&backend);
  if (x11 == nullptr) return;
  PanelHooks hooks;
  hooks.menu = [](NativeWindow icon) {
    std::vector<panel::MenuEntry> entries;
    // The entries are built anew on each call, so they carry the flags the menu has at that
    // moment.
    for (const SystemMenuEntry& item : systemMenuEntries(handleForNative(icon))) {
      panel::MenuEntry entry;
      entry.id = static_cast<int>(item.id);
      entry.text = item.text;
      entry.separator = (item.flags & MF_SEPARATOR) != 0;
      entry.checked = (item.flags & MF_CHECKED) != 0;
      // Either flag alone is enough to make the entry unavailable.
      entry.enabled = (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
      entries.push_back(std::move(entry));
    }
    return entries;
  };
  hooks.menuRevision = [] { return menuRevision(); };
  hooks.choose = [](NativeWindow icon, int id) {
    // Undoes the cast made when the entries were built, so the menu gets back the id it gave.
    chooseSystemMenuItem(handleForNative(icon), static_cast<UINT>(id));
  };
  x11->usePanel(std::move(hooks));
}

void restoreTitlesLeftDecorated(Backend& backend) {
  if (auto* x11 = dynamic_cast<X11Backend*>(&backend)) x11->restoreTitlesLeftDecorated();
}

}  // namespace platform
