#include "platform/core/window_manager.h"
#include "platform/session/session.h"

#include <cctype>

#include "platform/core/keyboard_state.h"
#include "platform/core/window_access.h"

namespace platform {
namespace {

WindowManager* gManager = nullptr;
std::unique_ptr<Backend> gBackend;

// A new manager also answers the drawing layer's questions about its windows.
WindowManager* newWindowManager() {
  installWindowSurfaces(WindowSurfaces{windowSurface, controlArea, windowClassIcon,
                                       windowClassBrush, windowTitle, presentWindow});
  return new WindowManager();
}

}  // namespace

WindowManager& windowManager() {
  if (gManager == nullptr) gManager = newWindowManager();
  return *gManager;
}

void resetWindowManager() {
  delete gManager;
  gManager = newWindowManager();
  clearKeyboardState();
}

Backend& backend() { return *gBackend; }

void installBackend(std::unique_ptr<Backend> backend) {
  // The old windows belong to the old backend: forget them before it goes.
  resetWindowManager();
  gBackend = std::move(backend);
}

Window* WindowManager::find(HWND handle) {
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : it->second.get();
}

Window* WindowManager::findOwn(HWND handle) {
  Window* w = find(handle);
  return (w != nullptr && w->own) ? w : nullptr;
}

// Window handles come from this instance's range of the session, so that they mean the
// same window in every instance.
HWND WindowManager::newHandle() {
  session::HandleRange range = session::windowHandleRange();
  windowHandles.limitTo(range.first, range.last);
  return windowHandles.take();
}

HMENU WindowManager::newMenuHandle() { return menuHandles.take(); }

void WindowManager::forget(HWND handle) {
  auto it = windows.find(handle);
  if (it == windows.end()) return;
  if (it->second->native != 0) byNative.erase(it->second->native);
  if (it->second->systemMenu != 0) {
    menus.erase(it->second->systemMenu);
    menuHandles.release(it->second->systemMenu);
  }
  windows.erase(it);
  windowHandles.release(handle);
}

std::string lowerAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform

#include "platform/core/process_end.h"
#include "platform/kernel/profile_batch.h"

namespace platform {

void endProgramProcess() {
  flushProfileWrites();
  std::vector<NativeWindow> natives;
  for (auto& [handle, window] : windowManager().windows) {
    if (window->own && window->native != 0) natives.push_back(window->native);
  }
  resetWindowManager();
  for (NativeWindow native : natives) backend().destroyWindow(native);
  session::leave();
}

}  // namespace platform
