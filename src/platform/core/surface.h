// A window's pixels: 32-bit 0x00RRGGBB, row by row. The drawing layer paints into it,
// the backend presents it. It also remembers the last text drawn into each opaque box,
// so a test can ask what a paint showed without reading glyph pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

struct OpaqueText {
  RECT box;
  std::string text;
  COLORREF textColor = 0;
  COLORREF backColor = 0;
};

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<OpaqueText> opaqueTexts;  // one entry per distinct box, the latest text

  void resize(int w, int h, std::uint32_t fill = 0) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
    opaqueTexts.clear();
  }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint32_t pixel(int x, int y) const {
    return contains(x, y) ? pixels[static_cast<std::size_t>(y) * width + x] : 0;
  }
  void setPixel(int x, int y, std::uint32_t rgb) {
    if (contains(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = rgb;
  }
};

// COLORREF (0x00BBGGRR) to surface pixel (0x00RRGGBB).
inline std::uint32_t toPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace platform
