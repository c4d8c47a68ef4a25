// Drawing on a real minimized window of the window manager, on the headless desktop: the
// frame the desktop paints (class brush, icon at (2, 2), the title as caption), the window
// DC clipped to the icon area, and ReleaseDC handing the pixels to the backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/backend/headless/headless_desktop.h"
#include "platform/core/window_access.h"
#include "platform/gdi/icon_drawing.h"
#include "platform/gdi/png_writer.h"
#include "platform/gdi/window_frame.h"
#include "resources/program_resources.h"
#include "temp_directory.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

class MinimizedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto desktop = std::make_unique<platform::HeadlessDesktop>();
    desktop_ = desktop.get();
    platform::installBackend(std::move(desktop));
    RegisterProgramResources();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 1;
    wc.hIcon = LoadIcon(1, "ZOZIR");
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "GdiWindowTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    window_ = CreateWindow("GdiWindowTest", "9:30", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 100, 130, 0, 0, 1, nullptr);
    ASSERT_NE(window_, 0);
    ShowWindow(window_, SW_SHOWMINNOACTIVE);
    surface_ = platform::windowSurface(window_);
    ASSERT_NE(surface_, nullptr);
    ASSERT_EQ(surface_->width, platform::kIconWindowWidth);
    ASSERT_EQ(surface_->height, platform::kIconWindowHeight);
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClass("GdiWindowTest", 1);
  }

  const platform::Surface* presented() const {
    return desktop_->lastPresented(platform::nativeForHandle(window_));
  }

  platform::HeadlessDesktop* desktop_ = nullptr;
  HWND window_ = 0;
  platform::Surface* surface_ = nullptr;
};

TEST_F(MinimizedWindow, FrameShowsBrushIconAndCaption) {
  platform::paintMinimizedWindow(window_);
  const std::uint32_t* icon = nullptr;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::iconPixels(LoadIcon(1, "ZOZIR"), &icon, &width, &height));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(surface_->pixel(x + 2, y + 2), icon[y * 32 + x]);
  }
  for (int x = 0; x < 48; ++x) EXPECT_EQ(surface_->pixel(x, 0), 0u) << x;  // the black brush
  for (int y = 0; y < 36; ++y) EXPECT_EQ(surface_->pixel(40, y), 0u) << y;
  // The caption: white ink in the strip under the icon area only, centred in it.
  int captionLeft = 48, captionRight = -1, whiteAbove = 0;
  for (int y = 0; y < 52; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (surface_->pixel(x, y) != kWhite) continue;
      if (y >= 36) {
        captionLeft = std::min(captionLeft, x);
        captionRight = std::max(captionRight, x);
      } else if (x < 2 || x >= 34 || y < 2 || y >= 34) {
        ++whiteAbove;  // white outside the image would be caption ink in the wrong place
      }
    }
  }
  EXPECT_EQ(whiteAbove, 0);
  ASSERT_GE(captionRight, captionLeft);
  const int marginLeft = captionLeft, marginRight = 47 - captionRight;
  EXPECT_GT(marginLeft, 4);  // "9:30" is far narrower than the strip
  EXPECT_LE(std::abs(marginLeft - marginRight), 2) << marginLeft << " / " << marginRight;
  ASSERT_EQ(surface_->opaqueTexts.size(), 1u);
  EXPECT_EQ(surface_->opaqueTexts[0].text, "9:30");
  EXPECT_EQ(surface_->opaqueTexts[0].textColor, RGB(255, 255, 255));
  ASSERT_NE(presented(), nullptr);
  EXPECT_EQ(presented()->pixels, surface_->pixels);
  TestTempDirectory own("minimized-window");
  EXPECT_TRUE(platform::writePng(*surface_, picturePath(own, "horlogix-minimized-window.png")));
}

TEST_F(MinimizedWindow, CaptionRepaintReplacesTheOldTitleOnly) {
  platform::paintMinimizedWindow(window_);
  std::vector<std::uint32_t> before = surface_->pixels;
  SetWindowText(window_, "10:45PM");
  platform::paintMinimizedCaption(window_);
  for (int i = 0; i < 48 * 36; ++i) ASSERT_EQ(surface_->pixels[i], before[i]) << i;
  ASSERT_FALSE(surface_->opaqueTexts.empty());
  EXPECT_EQ(surface_->opaqueTexts.back().text, "10:45PM");
}

TEST_F(MinimizedWindow, WindowDCIsClippedToTheIconAreaAndPresentedOnRelease) {
  platform::paintMinimizedWindow(window_);
  std::uint32_t captionPixel = surface_->pixel(47, 51);
  HDC dc = GetWindowDC(window_);
  ASSERT_NE(dc, 0);
  SetBkColor(dc, RGB(0, 0, 255));
  const RECT everything{-10, -10, 100, 100};
  ASSERT_TRUE(ExtTextOut(dc, 0, 0, ETO_OPAQUE, &everything, "", 0, nullptr));
  EXPECT_EQ(surface_->pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(surface_->pixel(35, 35), 0x0000FFu);
  EXPECT_EQ(surface_->pixel(36, 10), 0u);
  EXPECT_EQ(surface_->pixel(47, 51), captionPixel);
  EXPECT_NE(presented()->pixel(0, 0), 0x0000FFu);  // not shown before the release
  EXPECT_EQ(ReleaseDC(window_, dc), 1);
  EXPECT_EQ(presented()->pixel(0, 0), 0x0000FFu);
  HDC again = GetDC(window_);
  EXPECT_NE(again, 0);
  EXPECT_EQ(ReleaseDC(window_, again), 1);
}

TEST_F(MinimizedWindow, ForeignAndUnknownWindowsGiveNoContext) {
  HWND foreign = platform::handleForNative(desktop_->addForeignWindow("xterm"));
  ASSERT_NE(foreign, 0);
  EXPECT_EQ(GetWindowDC(foreign), 0);
  EXPECT_EQ(GetDC(0x7ABC), 0);
  platform::paintMinimizedWindow(foreign);  // nothing to paint, and no crash
  platform::paintMinimizedCaption(0);
}

}  // namespace
