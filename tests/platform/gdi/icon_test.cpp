// The two icons and their drawing: image format, the ZOZIR panels under the icon
// figures' boxes, DrawIcon, refusing malformed images, and a PNG of the painted icon.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "gdi_test_support.h"
#include "platform/gdi/icon_drawing.h"
#include "platform/gdi/png_writer.h"
#include "platform/kernel/resource_table.h"
#include "resources/icons.h"
#include "resources/program_resources.h"
#include "temp_directory.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000, kDarkGrey = 0x808080, kWhite = 0xFFFFFF;

const std::uint8_t kTruncated[] = {32, 0, 0, 0, 32, 0, 0, 0, 1, 2, 3};
const std::uint8_t kZeroSized[] = {0, 0, 0, 0, 0, 0, 0, 0};
const std::uint8_t kTiny[] = {1, 0, 0, 0, 1, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF};

const platform::ResourceEntry kTable[] = {
    {"ICON", "ZOZIR", resources::kIconZozir, resources::kIconZozirSize},
    {"ICON", "HORLOG", resources::kIconHorlog, resources::kIconHorlogSize},
    {"ICON", "TRUNCATED", kTruncated, sizeof kTruncated},
    {"ICON", "ZERO", kZeroSized, sizeof kZeroSized},
    {"ICON", "TINY", kTiny, sizeof kTiny},
    {"WAVE", "NOTANICON", kTiny, sizeof kTiny},
};

class Icons : public ::testing::Test {
 protected:
  void SetUp() override { platform::registerResourceTable(kTable, std::size(kTable)); }
  void TearDown() override { RegisterProgramResources(); }
};

struct IconImage {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  std::uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

IconImage imageOf(const char* name) {
  IconImage image;
  HICON icon = LoadIcon(1, name);
  EXPECT_NE(icon, 0) << name;
  EXPECT_TRUE(platform::iconPixels(icon, &image.pixels, &image.width, &image.height));
  return image;
}

TEST_F(Icons, BothIconsAre32By32InSixteenColours) {
  for (const char* name : {"ZOZIR", "HORLOG"}) {
    IconImage image = imageOf(name);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    std::set<std::uint32_t> colours(image.pixels, image.pixels + 32 * 32);
    EXPECT_LE(colours.size(), 16u) << name;
  }
  EXPECT_EQ(resources::kIconZozirSize, 8u + 4 * 32 * 32);
  EXPECT_EQ(LoadIcon(1, "ZOZIR"), LoadIcon(1, "zozir"));
}

// Both icons share the frame: black panels at rows 2..14 and 17..29, columns 2..29, dark
// grey on the top and left frame lines, white on the bottom and right ones.
TEST_F(Icons, PanelsAndBevelsLieWhereTheFiguresGo) {
  for (const char* name : {"ZOZIR", "HORLOG"}) {
    IconImage image = imageOf(name);
    ASSERT_EQ(image.width, 32);
    for (int panelTop : {2, 17}) {
      int panelBottom = panelTop + 12;
      for (int x = 2; x <= 29; ++x) {
        EXPECT_EQ(image.at(x, panelTop - 1), kDarkGrey) << name << " top " << x;
        EXPECT_EQ(image.at(x, panelBottom + 1), kWhite) << name << " bottom " << x;
      }
      for (int y = panelTop; y <= panelBottom; ++y) {
        EXPECT_EQ(image.at(1, y), kDarkGrey) << name << " left " << y;
        EXPECT_EQ(image.at(30, y), kWhite) << name << " right " << y;
        if (std::strcmp(name, "ZOZIR") == 0) {
          for (int x = 2; x <= 29; ++x) ASSERT_EQ(image.at(x, y), kBlack) << x << "," << y;
        } else {
          // HORLOG's letters leave the panel's outer ring black.
          for (int x : {2, 3, 28, 29}) EXPECT_EQ(image.at(x, y), kBlack) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(Icons, DrawIconCopiesThePixelsIntoTheContextArea) {
  gdi_test::Canvas canvas(48, 52, 0x123456, RECT{0, 0, 36, 36});
  HICON zozir = LoadIcon(1, "ZOZIR");
  ASSERT_TRUE(DrawIcon(canvas.dc, 2, 2, zozir));
  IconImage image = imageOf("ZOZIR");
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(canvas.surface.pixel(x + 2, y + 2), image.at(x, y));
  }
  // The panels land under the figure boxes (4,4,32,17) and (4,19,32,32).
  for (const RECT& box : {RECT{4, 4, 32, 17}, RECT{4, 19, 32, 32}}) {
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) ASSERT_EQ(canvas.surface.pixel(x, y), kBlack);
    }
    EXPECT_NE(canvas.surface.pixel(box.left - 1, box.top), kBlack);
    EXPECT_NE(canvas.surface.pixel(box.right, box.top), kBlack);
  }
  EXPECT_EQ(canvas.surface.pixel(1, 1), 0x123456u);
  // Drawn partly outside the context, it is cut at the context's edge.
  ASSERT_TRUE(DrawIcon(canvas.dc, 20, 20, LoadIcon(1, "TINY")));
  EXPECT_EQ(canvas.surface.pixel(20, 20), 0x112233u);
  ASSERT_TRUE(DrawIcon(canvas.dc, 30, 30, zozir));
  EXPECT_EQ(canvas.surface.pixel(36, 36), 0x123456u);
  EXPECT_TRUE(DrawIcon(canvas.dc, -(1 << 30), 1 << 30, zozir));
}

TEST_F(Icons, MalformedOrMissingIconsAreRefused) {
  for (const char* name : {"TRUNCATED", "ZERO", "NOTANICON", "NOSUCH"}) {
    EXPECT_EQ(LoadIcon(1, name), 0) << name;
  }
  EXPECT_EQ(LoadIcon(1, nullptr), 0);
  EXPECT_EQ(LoadIcon(1, reinterpret_cast<LPCSTR>(32512)), 0);
  gdi_test::Canvas canvas(8, 8);
  EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, 0));
  EXPECT_FALSE(DrawIcon(0, 0, 0, LoadIcon(1, "ZOZIR")));
}

// Paints the icon as the desktop and one tick would, and leaves a PNG for a human to look
// at (its path is printed). The pixels themselves are checked above; here the figures'
// ink must stay on the panels' rows.
TEST_F(Icons, PaintedIconPicture) {
  gdi_test::Canvas canvas(48, 52, 0x000000, RECT{0, 0, 36, 36});
  DrawIcon(canvas.dc, 2, 2, LoadIcon(1, "ZOZIR"));
  HFONT font = gdi_test::createIconFont();
  HGDIOBJ previous = SelectObject(canvas.dc, font);
  SetTextAlign(canvas.dc, TA_CENTER | TA_TOP);
  SetBkColor(canvas.dc, RGB(0, 0, 0));
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  const RECT upper{4, 4, 32, 17}, lower{4, 19, 32, 32};
  ExtTextOut(canvas.dc, 18, 5, ETO_OPAQUE, &upper, "71%", 3, nullptr);
  SetTextColor(canvas.dc, RGB(0, 255, 0));
  ExtTextOut(canvas.dc, 17, 20, ETO_OPAQUE, &lower, "5120", 4, nullptr);
  SelectObject(canvas.dc, previous);
  DeleteObject(font);
  gdi_test::InkBounds yellow = gdi_test::inkOf(canvas.surface, 0xFFFF00);
  gdi_test::InkBounds green = gdi_test::inkOf(canvas.surface, 0x00FF00);
  EXPECT_GE(yellow.top, 5);
  EXPECT_LT(yellow.bottom, 17);
  EXPECT_GE(green.top, 20);
  EXPECT_LT(green.bottom, 32);

  // A second copy with HORLOG beside it, four times enlarged, is easier on the eye.
  platform::Surface sheet;
  sheet.resize(2 * 48 * 4, 52 * 4, 0x000000);
  for (int y = 0; y < 52 * 4; ++y) {
    for (int x = 0; x < 48 * 4; ++x) sheet.setPixel(x, y, canvas.surface.pixel(x / 4, y / 4));
  }
  IconImage horlog = imageOf("HORLOG");
  for (int y = 0; y < 32 * 4; ++y) {
    for (int x = 0; x < 32 * 4; ++x) sheet.setPixel(48 * 4 + 8 + x, 8 + y, horlog.at(x / 4, y / 4));
  }
  TestTempDirectory own("painted-icon");
  ASSERT_TRUE(platform::writePng(sheet, picturePath(own, "horlogix-painted-icon.png")));
}

}  // namespace
