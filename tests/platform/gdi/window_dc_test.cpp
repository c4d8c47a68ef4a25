// Drawing on a real minimized window of the window manager, on the headless desktop: the
// frame the desktop paints (class brush, icon at (2, 2), the title as caption), the window
// DC clipped to the icon area, and ReleaseDC handing the pixels to the backend.
#include <gtest/gtest.h>

#include <cstring>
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

// Draws through a window context: a boxed or free text (white on red), as other
// painting over or beside a figure would.
void drawThrough(HWND window, RECT box, UINT options, const char* text) {
  HDC dc = GetWindowDC(window);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(255, 0, 0));
  const UINT length = text == nullptr ? 0 : static_cast<UINT>(std::strlen(text));
  ExtTextOut(dc, 6, 6, options, options == 0 ? nullptr : &box, text, length, nullptr);
  ReleaseDC(window, dc);
}

// The icon's lower figure, in its own box, as the tick draws it after the upper one.
void drawLowerFigure(platform::Surface&, HWND window) {
  HDC dc = GetWindowDC(window);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  SetTextColor(dc, RGB(0, 255, 0));
  SetBkColor(dc, RGB(0, 0, 0));
  const RECT box{4, 19, 32, 32};
  ExtTextOut(dc, 17, 20, ETO_OPAQUE | ETO_CLIPPED, &box, "976M", 4, nullptr);
  ReleaseDC(window, dc);
}

// The icon's figures are drawn every second with the same calls; a draw that would leave
// its box as it already is is skipped, and the window is then not shown anew. Every
// change of what decides the box's pixels, and every other paint over the box, draws.
TEST_F(MinimizedWindow, ARepeatedBoxedTextIsDrawnOnlyWhenItsBoxWouldChange) {
  struct Figure {
    const char* text = "71%";
    COLORREF color = RGB(255, 255, 0);
    int x = 18;
    int height = 11;
  };
  // Draws as the tick does, with a font made anew; whether the window was shown anew.
  std::uint32_t marker = 0x123456;
  auto draw = [this, &marker](const Figure& figure) {
    ++marker;
    surface_->setPixel(40, 25, marker);  // outside the box's rows: only a showing carries it
    HDC dc = GetWindowDC(window_);
    HFONT font = CreateFont(figure.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                            OUT_TT_PRECIS, CLIP_TT_ALWAYS, PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetTextColor(dc, figure.color);
    SetBkColor(dc, RGB(0, 0, 0));
    const RECT box{4, 4, 32, 17};
    EXPECT_TRUE(ExtTextOut(dc, figure.x, 5, ETO_OPAQUE | ETO_CLIPPED, &box, figure.text,
                           static_cast<UINT>(std::strlen(figure.text)), nullptr));
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(window_, dc);
    return presented()->pixel(40, 25) == marker;
  };
  auto boxPixels = [this] {
    std::vector<std::uint32_t> pixels;
    for (int y = 4; y < 17; ++y)
      for (int x = 4; x < 32; ++x) pixels.push_back(surface_->pixel(x, y));
    return pixels;
  };
  platform::paintMinimizedWindow(window_);
  ASSERT_TRUE(draw(Figure{}));
  const std::vector<std::uint32_t> drawn = boxPixels();

  struct Case {
    const char* what;
    void (*before)(platform::Surface&, HWND);
    Figure figure;
    bool shown;
  };
  const Case cases[] = {
      {"the same draw", nullptr, Figure{}, false},
      {"the same draw once more", nullptr, Figure{}, false},
      {"another text", nullptr, Figure{"70%"}, true},
      {"the first text again", nullptr, Figure{}, true},
      {"another colour", nullptr, Figure{"71%", RGB(0, 255, 0)}, true},
      {"the first colour again", nullptr, Figure{}, true},
      {"another reference point", nullptr, Figure{"71%", RGB(255, 255, 0), 17}, true},
      {"the first point again", nullptr, Figure{}, true},
      {"another font", nullptr, Figure{"71%", RGB(255, 255, 0), 18, 13}, true},
      {"the first font again", nullptr, Figure{}, true},
      {"a pixel of the box painted over",
       [](platform::Surface& s, HWND) { s.setPixel(10, 10, 0xFF00FF); }, Figure{}, true},
      {"the other figure drawn into its own box below", &drawLowerFigure, Figure{}, false},
      {"an opaque box beside it in the same rows",
       [](platform::Surface&, HWND w) { drawThrough(w, RECT{32, 4, 36, 17}, ETO_OPAQUE, nullptr); },
       Figure{}, false},
      {"an opaque box overlapping one corner",
       [](platform::Surface&, HWND w) { drawThrough(w, RECT{28, 14, 34, 20}, ETO_OPAQUE, nullptr); },
       Figure{}, true},
      {"a text without a box over it",
       [](platform::Surface&, HWND w) { drawThrough(w, RECT{}, 0, "88"); }, Figure{}, true},
      {"the icon drawn over it",
       [](platform::Surface&, HWND w) {
         HDC dc = GetWindowDC(w);
         DrawIcon(dc, 2, 2, LoadIcon(1, "ZOZIR"));
         ReleaseDC(w, dc);
       },
       Figure{}, true},
      {"the window painted anew",
       [](platform::Surface&, HWND w) { platform::paintMinimizedWindow(w); }, Figure{}, true},
      {"the same draw after it", nullptr, Figure{}, false},
  };
  for (const Case& c : cases) {
    if (c.before != nullptr) c.before(*surface_, window_);
    EXPECT_EQ(draw(c.figure), c.shown) << c.what;
    if (c.figure.text == Figure{}.text && c.figure.color == Figure{}.color && c.figure.x == 18 &&
        c.figure.height == 11) {
      EXPECT_EQ(boxPixels(), drawn) << c.what;
    }
  }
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
