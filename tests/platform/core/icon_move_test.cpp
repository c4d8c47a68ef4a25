// "Move" from the system menu hands an icon that is shown to the desktop, which lets the
// user carry it; a hidden or opened window is not moved that way.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/core/window_access.h"
#include "platform/win16.h"

namespace {

class MovingDesktop : public platform::HeadlessDesktop {
 public:
  std::vector<platform::NativeWindow> moves;
  void startIconMove(platform::NativeWindow window) override { moves.push_back(window); }
};

TEST(IconMove, MoveOnAShownIconAsksTheDesktopToCarryIt) {
  struct Case {
    const char* name;
    int show;
    bool carried;
  };
  const Case cases[] = {
      {"shown icon", SW_SHOWMINNOACTIVE, true},
      {"hidden icon", SW_HIDE, false},
      {"opened window", SW_SHOWNORMAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<MovingDesktop>();
    MovingDesktop* desktop = owned.get();
    platform::installBackend(std::move(owned));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Movable";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindow("Movable", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 1, nullptr);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    ShowWindow(window, c.show);
    SendMessage(window, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(desktop->moves, c.carried ? std::vector<platform::NativeWindow>{platform::nativeForHandle(window)}
                                        : std::vector<platform::NativeWindow>{});
  }
}

}  // namespace
