// Drawing for a high-density screen: the factor read from Xft.dpi, and surfaces whose
// pixels are scale x scale device pixels. Text must come out at the scaled font size (not
// the small glyphs blown up), pixel art and lines at whole multiples, and everything the
// program measures or is told stays in its own pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gdi_test_support.h"
#include "platform/backend/headless/headless_desktop.h"
#include "platform/backend/screen_scale.h"
#include "platform/core/window_access.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/largest_dialog.h"
#include "platform/kernel/resource_table.h"
#include "platform/gdi/icon_drawing.h"
#include "platform/gdi/window_frame.h"
#include "resources/program_resources.h"

namespace {

constexpr std::uint32_t kBack = 0x000000, kInk = 0xFFFF00, kBox = 0x0000FF;

struct ResourceEntryCheck {
  int width = 0;
  int height = 0;
};

// The Settings template's client size at 2 pixels a dialog unit.
ResourceEntryCheck settingsTemplateSize() {
  const platform::ResourceEntry* entry = platform::findResourceEntry("DIALOG", "SETTINGS");
  if (entry == nullptr) return {};
  const auto* t = reinterpret_cast<const DLGTEMPLATE*>(entry->data);
  return {t->cx * 2, t->cy * 2};
}

TEST(ScreenScale, WholeFactorFromXftDpi) {
  struct Case {
    const char* resources;
    int scale;
  } cases[] = {
      {nullptr, 1},
      {"", 1},
      {"Xft.antialias:\t1\n", 1},
      {"Xft.dpi:\t96\n", 1},
      {"Xft.dpi:\t120\n", 1},
      {"Xft.dpi:\t144\n", 1},  // exactly halfway rounds down
      {"Xft.dpi:\t145\n", 2},
      {"Xft.dpi:\t192\n", 2},
      {"Xft.dpi: 192.0", 2},  // no final newline, a fraction, a space
      {"Xft.dpi:\t288\n", 3},
      {"Xft.hinting:\t1\nXft.dpi:\t192\nXft.rgba:\tnone\n", 2},
      {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2},  // the last one wins
      {"Xft.dpiX:\t192\n*.dpi:\t192\n", 1},  // other names
      {"Xft.dpi:\tlarge\n", 1},
      {"Xft.dpi:\t192dpi\n", 1},
      {"Xft.dpi:\t-192\n", 1},
      {"Xft.dpi:\t0\n", 1},
      {"Xft.dpi:\tnan\n", 1},
      {"Xft.dpi:\t1e9\n", platform::kMaxScreenScale},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::screenScaleFromResources(c.resources), c.scale)
        << (c.resources == nullptr ? "(none)" : c.resources);
  }
}

// The factor comes down until the program's largest dialog, framed, fits the work area:
// Settings at 192 dpi does not fit a 1024 x 768 screen (and would not at 96 dpi on a
// 640 x 480 one either, where 1 is the floor), it does fit 2048 x 1536.
TEST(ScreenScale, LoweredUntilTheLargestDialogFits) {
  RegisterProgramResources();
  int width = 0;
  int height = 0;
  platform::largestDialogSize(&width, &height);
  const ResourceEntryCheck settings = settingsTemplateSize();
  EXPECT_GE(width, settings.width);
  EXPECT_EQ(height, settings.height) << "Settings is the tallest dialog";
  struct Case {
    int scale, areaWidth, areaHeight, expected;
  } cases[] = {
      {2, 1024, 768, 1}, {2, 2048, 1536, 2}, {3, 2048, 1536, 3}, {4, 2048, 1536, 3},
      {1, 640, 400, 1},  {2, 1024, 2 * height + 28, 2}, {2, 1024, 2 * height + 27, 1},
      {3, 3 * width + 7, 4000, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::scaleThatFits(c.scale, width, height, c.areaWidth, c.areaHeight, 8, 28), c.expected)
        << "scale " << c.scale << " on " << c.areaWidth << "x" << c.areaHeight;
  }
}

struct ScaledCanvas {
  platform::Surface surface;
  HDC dc = 0;
  ScaledCanvas(int width, int height, int scale) {
    surface.scale = scale;
    surface.resize(width, height, kBack);
    dc = platform::openSurfaceDC(surface, RECT{0, 0, width, height});
  }
  ~ScaledCanvas() { platform::closeSurfaceDC(dc); }
};

// The ink of one colour as a bitmap cut to its bounds, to compare shapes wherever they lie.
struct InkShape {
  int width = 0, height = 0;
  std::vector<bool> set;
  bool operator==(const InkShape&) const = default;
};

InkShape shapeOf(const platform::Surface& surface, std::uint32_t pixel) {
  gdi_test::InkBounds b = gdi_test::inkOf(surface, pixel);
  InkShape shape;
  if (b.count == 0) return shape;
  shape.width = b.right - b.left + 1;
  shape.height = b.bottom - b.top + 1;
  for (int y = b.top; y <= b.bottom; ++y) {
    for (int x = b.left; x <= b.right; ++x) shape.set.push_back(surface.pixel(x, y) == pixel);
  }
  return shape;
}

// True when every aligned 2x2 block of the surface is one colour: a picture blown up.
bool onlyWholeBlocks(const platform::Surface& surface) {
  for (int y = 0; y + 1 < surface.deviceHeight(); y += 2) {
    for (int x = 0; x + 1 < surface.deviceWidth(); x += 2) {
      std::uint32_t p = surface.pixel(x, y);
      if (surface.pixel(x + 1, y) != p || surface.pixel(x, y + 1) != p || surface.pixel(x + 1, y + 1) != p) {
        return false;
      }
    }
  }
  return true;
}

void drawFigure(HDC dc, HFONT font, const RECT* box) {
  SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 0));
  SetBkColor(dc, RGB(255, 0, 0));
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  UINT options = box != nullptr ? ETO_OPAQUE : 0;
  ExtTextOut(dc, 18, 5, options, box, "8", 1, nullptr);
}

// An icon figure in its box (4,4,32,17) at factor 2: the box's edges at doubled
// coordinates, the glyph the one the 22-pixel face draws, the text's extent unchanged.
TEST(ScaledDrawing, FigureIsTheDoubleSizeFontInADoubledBox) {
  HFONT font = gdi_test::createIconFont();
  const RECT box{4, 4, 32, 17};
  ScaledCanvas scaled(36, 36, 2);
  SelectObject(scaled.dc, font);
  DWORD scaledExtent = GetTextExtent(scaled.dc, "88:88", 5);
  drawFigure(scaled.dc, font, &box);
  ASSERT_EQ(scaled.surface.deviceWidth(), 72);
  const platform::Surface& s = scaled.surface;
  EXPECT_EQ(s.pixel(8, 8), 0xFF0000u);
  EXPECT_EQ(s.pixel(63, 33), 0xFF0000u);
  EXPECT_EQ(s.pixel(7, 8), kBack);
  EXPECT_EQ(s.pixel(8, 7), kBack);
  EXPECT_EQ(s.pixel(64, 33), kBack);
  EXPECT_EQ(s.pixel(63, 34), kBack);
  ASSERT_EQ(s.opaqueTexts.size(), 1u);
  EXPECT_EQ(s.opaqueTexts[0].box.right, 32);  // the program's box, as it gave it

  ScaledCanvas plain(36, 36, 1);
  SelectObject(plain.dc, font);
  EXPECT_EQ(GetTextExtent(plain.dc, "88:88", 5), scaledExtent);
  drawFigure(plain.dc, font, nullptr);
  HFONT large = CreateFont(22, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                           CLIP_TT_ALWAYS, PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
  ScaledCanvas reference(72, 72, 1);
  SelectObject(reference.dc, large);
  SetTextColor(reference.dc, RGB(255, 255, 0));
  ExtTextOut(reference.dc, 36, 10, 0, nullptr, "8", 1, nullptr);

  InkShape glyph = shapeOf(s, kInk);
  InkShape small = shapeOf(plain.surface, kInk);
  ASSERT_GT(small.height, 4);
  EXPECT_EQ(glyph, shapeOf(reference.surface, kInk));
  EXPECT_GE(glyph.height, 2 * small.height - 1);
  EXPECT_LE(glyph.height, 2 * small.height + 1);
  ScaledCanvas inkOnly(36, 36, 2);
  drawFigure(inkOnly.dc, font, nullptr);
  EXPECT_FALSE(onlyWholeBlocks(inkOnly.surface)) << "the small glyph was blown up";
  DeleteObject(large);
  DeleteObject(font);
}

// The dialog manager's lines are whole device pixels thick and its text is drawn with
// the dialog font at twice its size.
TEST(ScaledDrawing, DialogPrimitivesScaleLinesAndText) {
  platform::Surface surface;
  surface.scale = 2;
  surface.resize(40, 20, kBack);
  platform::Painter painter(surface, RECT{0, 0, 40, 20});
  painter.frame(RECT{1, 1, 5, 5}, kBox);
  for (int d : {2, 3, 8, 9}) EXPECT_EQ(surface.pixel(d, 4), kBox) << d;
  for (int d : {1, 4, 7, 10}) EXPECT_NE(surface.pixel(d, 4), kBox) << d;
  int end = painter.text(10, 2, "Ag", kInk);
  EXPECT_EQ(end, 10 + platform::textWidth("Ag"));  // the pen in the program's pixels
  gdi_test::InkBounds ink = gdi_test::inkOf(surface, kInk);
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, 20);

  platform::Surface plain;
  plain.resize(40, 20, kBack);
  platform::Painter(plain, RECT{0, 0, 40, 20}).text(10, 2, "Ag", kInk);
  gdi_test::InkBounds small = gdi_test::inkOf(plain, kInk);
  int height = ink.bottom - ink.top + 1, smallHeight = small.bottom - small.top + 1;
  // Hinting rounds each size its own way: about twice, not exactly.
  EXPECT_GE(height, 2 * smallHeight - 2);
  EXPECT_LE(height, 2 * smallHeight + 2);
  platform::Surface textOnly;
  textOnly.scale = 2;
  textOnly.resize(40, 20, kBack);
  platform::Painter(textOnly, RECT{0, 0, 40, 20}).text(10, 2, "Ag", kInk);
  EXPECT_FALSE(onlyWholeBlocks(textOnly));
}

// A minimized window on a desktop of factor 2: 96x104 device pixels behind the 48x52 the
// program knows, the class icon's pixel art in 2x2 squares, its rectangles unchanged.
TEST(ScaledDrawing, MinimizedWindowIsDoubledOnTheDeviceOnly) {
  auto owned = std::make_unique<platform::HeadlessDesktop>();
  owned->setScaleFactor(2);
  platform::HeadlessDesktop* desktop = owned.get();
  platform::installBackend(std::move(owned));
  RegisterProgramResources();
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = 1;
  wc.hIcon = LoadIcon(1, "ZOZIR");
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "ScaledIconTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND window = CreateWindow("ScaledIconTest", "9:30", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 100, 130, 0, 0, 1, nullptr);
  ASSERT_NE(window, 0);
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  platform::paintMinimizedWindow(window);
  const platform::Surface* surface = platform::windowSurface(window);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->width, platform::kIconWindowWidth);
  EXPECT_EQ(surface->deviceWidth(), 2 * platform::kIconWindowWidth);
  EXPECT_EQ(surface->deviceHeight(), 2 * platform::kIconWindowHeight);
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, platform::kIconWindowWidth);
  GetClientRect(window, &rect);
  EXPECT_EQ(rect.right, platform::kIconWindowWidth);

  const std::uint32_t* icon = nullptr;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::iconPixels(LoadIcon(1, "ZOZIR"), &icon, &width, &height));
  for (int y = 0; y < 2 * height; ++y) {
    for (int x = 0; x < 2 * width; ++x) {
      ASSERT_EQ(surface->pixel(4 + x, 4 + y), icon[(y / 2) * width + x / 2]) << x << "," << y;
    }
  }
  // The caption lies in the strip under the doubled icon area, and the program's DC
  // stays clipped to the icon area in its own pixels.
  gdi_test::InkBounds caption = gdi_test::inkOf(*surface, 0xFFFFFF);
  HDC dc = GetWindowDC(window);
  SetBkColor(dc, RGB(0, 0, 255));
  const RECT everything{-10, -10, 100, 100};
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &everything, "", 0, nullptr);
  ReleaseDC(window, dc);
  EXPECT_EQ(surface->pixel(71, 71), 0x0000FFu);
  EXPECT_EQ(surface->pixel(72, 10), 0u);
  EXPECT_EQ(surface->pixel(10, 72), surface->pixel(0, 72));  // the caption strip is untouched
  EXPECT_GE(caption.bottom, 2 * platform::kIconAreaHeight);
  ASSERT_NE(desktop->lastPresented(platform::nativeForHandle(window)), nullptr);
  EXPECT_EQ(desktop->lastPresented(platform::nativeForHandle(window))->deviceWidth(), 96);
  DestroyWindow(window);
  UnregisterClass("ScaledIconTest", 1);
}

}  // namespace
