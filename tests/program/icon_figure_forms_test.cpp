// The icon's figures in forms that fit their boxes: the forms at every edge of the
// memory and resources rules, and each of the widest forms drawn with the icon's font at
// its box's reference point, unclipped, leaving no ink outside the box.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/gdi/gdi_test_support.h"
#include "tick/value_model.h"

namespace {

struct MemoryCase {
  std::int32_t kb;
  const char* text;
};

constexpr MemoryCase kMemoryCases[] = {
    {0, "0"},
    {9999, "9999"},
    {-9999, "-9999"},
    {10000, "9M"},            // 9.8 MB, rounded down
    {-10940, "-10M"},
    {1023999, "999M"},        // just below 1000 MB
    {-102399, "-99M"},        // just below 100 MB
    {-102400, "-0.1G"},       // 100 MB
    {1024000, "0.9G"},        // 1000 MB
    {10485759, "9.9G"},
    {-10485759, "-9.9G"},
    {10485760, "10G"},
    {1048575999, "999G"},
    {-104857599, "-99G"},
    {-104857600, "-0.1T"},    // 100 GB: never 0.0
    {1048576000, "0.9T"},     // 1000 GB
    {INT32_MAX, "1.9T"},
    {INT32_MIN, "-2.0T"},
};

TEST(IconFigureForms, MemoryTable) {
  for (const MemoryCase& c : kMemoryCases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    FormatIconMemory(c.kb, buffer);
    EXPECT_STREQ(buffer, c.text) << c.kb;
  }
}

TEST(IconFigureForms, ResourcesKeepTheirUnitWhenThereIsRoom) {
  const struct {
    std::int32_t percent;
    const char* text;
  } cases[] = {{100, "100%"}, {0, "0%"}, {-3, "-3%"}, {-99, "-99%"}, {-100, "-100"}};
  for (const auto& c : cases) {
    char buffer[8];
    FormatIconResources(c.percent, buffer);
    EXPECT_STREQ(buffer, c.text) << c.percent;
  }
}

// Draws text as the icon step does, but without the clip, and says whether any ink lies
// outside the box.
bool inkStaysInBox(const char* text, int x, int y, RECT box) {
  gdi_test::Canvas canvas(48, 52, 0x123456);
  HFONT font = gdi_test::createIconFont();
  HGDIOBJ previous = SelectObject(canvas.dc, font);
  SetTextAlign(canvas.dc, TA_CENTER | TA_TOP);
  SetTextColor(canvas.dc, RGB(0, 255, 0));
  ExtTextOut(canvas.dc, x, y, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr);
  SelectObject(canvas.dc, previous);
  DeleteObject(font);
  gdi_test::InkBounds ink = gdi_test::inkOf(canvas.surface, 0x00FF00);
  EXPECT_GT(ink.count, 0) << text;
  return ink.left >= box.left && ink.right < box.right && ink.top >= box.top &&
         ink.bottom < box.bottom;
}

TEST(IconFigureForms, EveryFormFitsItsBoxWithTheIconFont) {
  const RECT upper{4, 4, 32, 17};
  const RECT lower{4, 19, 32, 32};
  for (const MemoryCase& c : kMemoryCases) {
    char text[16];
    FormatIconMemory(c.kb, text);
    EXPECT_TRUE(inkStaysInBox(text, 17, 20, lower)) << text;
  }
  // The widest of each shape, whatever figure gives it.
  for (const char* text : {"-9999", "999M", "-99M", "-9.9G", "999G", "-99G", "-9.9T"}) {
    EXPECT_TRUE(inkStaysInBox(text, 17, 20, lower)) << text;
  }
  for (const char* text : {"100%", "-99%", "-100", "-88%"}) {
    EXPECT_TRUE(inkStaysInBox(text, 18, 5, upper)) << text;
  }
  // The forms they replace did not fit.
  EXPECT_FALSE(inkStaysInBox("-10940", 17, 20, lower));
  EXPECT_FALSE(inkStaysInBox("-100%", 18, 5, upper));
}

}  // namespace
