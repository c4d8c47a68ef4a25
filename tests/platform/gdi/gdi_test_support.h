// Shared fixtures of the drawing tests: a surface with a context on it, the icon's font,
// and where the ink of one colour lies (in device pixels).
#pragma once

#include <cstdint>

#include "platform/gdi/device_context.h"
#include "platform/pixels/surface.h"
#include "platform/win16.h"

namespace gdi_test {

struct Canvas {
  platform::Surface surface;
  HDC dc = 0;

  Canvas(int width, int height, std::uint32_t fill, RECT clip) {
    surface.resize(width, height, fill);
    dc = platform::openSurfaceDC(surface, clip);
  }
  Canvas(int width, int height, std::uint32_t fill = 0x123456)
      : Canvas(width, height, fill, RECT{0, 0, width, height}) {}
  ~Canvas() { platform::closeSurfaceDC(dc); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
};

// The font the tick creates for the icon figures.
inline HFONT createIconFont() {
  return CreateFont(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                    PROOF_QUALITY, VARIABLE_PITCH, "ARIAL");
}

struct InkBounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom inclusive
  int count = 0;
};

inline InkBounds inkOf(const platform::Surface& surface, std::uint32_t pixel) {
  InkBounds ink;
  for (int y = 0; y < surface.deviceHeight(); ++y) {
    for (int x = 0; x < surface.deviceWidth(); ++x) {
      if (surface.pixel(x, y) != pixel) continue;
      ++ink.count;
      if (x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
      if (y < ink.top) ink.top = y;
      if (y > ink.bottom) ink.bottom = y;
    }
  }
  return ink;
}

}  // namespace gdi_test
