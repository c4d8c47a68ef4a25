// The icon's default place and the popup menu's way around the screen edge follow the
// screen the backend reports, not a fixed 1024 x 768.
#include <gtest/gtest.h>

#include <memory>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/core/popup_menu.h"
#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"

namespace {

class WideDesktop : public platform::HeadlessDesktop {
 public:
  void screenSize(int* width, int* height) override {
    *width = 1920;
    *height = 1080;
  }
};

LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(ScreenSize, IconPlaceAndPopupFollowTheBackendsScreen) {
  auto owned = std::make_unique<WideDesktop>();
  WideDesktop* desktop = owned.get();
  platform::installBackend(std::move(owned));
  WNDCLASS wc;
  wc.lpfnWndProc = plainProcedure;
  wc.lpszClassName = "Wide Test";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND icon = CreateWindow("Wide Test", "clock", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 100, 130, 0, 0, 1, nullptr);
  ShowWindow(icon, SW_SHOWMINNOACTIVE);
  RECT placed{};
  GetWindowRect(icon, &placed);
  EXPECT_EQ(placed.left, 16);
  EXPECT_EQ(placed.top, 1080 - 64);

  // At (1000, 760) a menu fits below and right of the point on this screen; on a
  // 1024 x 768 one it would open left of and above it.
  int x = -1, y = -1;
  desktop->setInputHook([&] {
    HWND popup = platform::openPopupMenu();
    if (popup == 0) {
      ADD_FAILURE() << "no popup open";
      return;
    }
    const auto* state = desktop->state(platform::nativeForHandle(popup));
    ASSERT_NE(state, nullptr);
    x = state->x;
    y = state->y;
    PostMessage(popup, WM_CLOSE, 0, 0);
  });
  SendMessage(icon, WM_NCRBUTTONUP, HTCAPTION, static_cast<LPARAM>((760u << 16) | 1000u));
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 760);
  platform::installBackend(std::make_unique<platform::HeadlessDesktop>());
}

}  // namespace
