// A window's pixels: 32-bit 0x00RRGGBB, row by row. The drawing layer paints into it,
// the backend presents it. Width and height are the program's (logical) pixels; on a
// high-density screen each of them is scale x scale device pixels, and `pixels` holds
// the device pixels, so that text and lines are drawn sharp rather than blown up. Only
// the drawing primitives and the backend see device pixels. It also remembers the last text drawn into each opaque box,
// so a test can ask what a paint showed without reading glyph pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform {

// The rest of what decides the pixels an opaque, clipped text draw leaves in its box
// (gdi/repeated_text.h); `valid` is false when the box's latest draw was not such a one.
struct TextDrawing {
  bool valid = false;
  const void* font = nullptr;  // the realized font, which lives as long as the program
  int x = 0;                   // the reference point, in surface pixels
  int y = 0;
  UINT options = 0;
  UINT align = 0;
  int scale = 0;
  RECT area{};  // the box within the clip, in device pixels
};

struct OpaqueText {
  RECT box;
  std::string text;
  COLORREF textColor = 0;
  COLORREF backColor = 0;
  TextDrawing drawing;
  // Whether the box's area still holds what its latest repeatable draw left there: every
  // write into the surface that reaches the area clears it (Surface::markDrawn).
  bool intact = false;
};

struct Surface {
  int width = 0;   // logical pixels
  int height = 0;
  int scale = 1;   // device pixels per logical pixel, each way
  std::vector<std::uint32_t> pixels;
  std::vector<OpaqueText> opaqueTexts;  // one entry per distinct box, the latest text
  // The device rows written since the surface was last shown ([changedTop, changedBottom),
  // empty when top >= bottom), and how many times it was shown: a backend that keeps a
  // copy of what it sent need compare only those rows with it (see presentWindow).
  int changedTop = 0;
  int changedBottom = kAllRows;
  std::uint64_t showings = 0;
  static constexpr int kAllRows = 1 << 30;

  void resize(int w, int h, std::uint32_t fill = 0) {
    width = w;
    height = h;
    std::size_t count =
        static_cast<std::size_t>(deviceWidth()) * static_cast<std::size_t>(deviceHeight());
    // A window made small (the main window turning into its icon) gives its memory back.
    if (count < pixels.capacity() / 2) std::vector<std::uint32_t>().swap(pixels);
    pixels.assign(count, fill);
    opaqueTexts.clear();
    changedTop = 0;
    changedBottom = kAllRows;
  }
  // Every write into `pixels` reports the device rectangle it may have changed, so that
  // an opaque text whose box it reaches is drawn again (gdi/repeated_text.h). Writers
  // that go to `pixels` directly call it themselves.
  void markDrawn(const RECT& device) {
    changedTop = std::min(changedTop, static_cast<int>(device.top));
    changedBottom = std::max(changedBottom, static_cast<int>(device.bottom));
    for (OpaqueText& entry : opaqueTexts) {
      const RECT& area = entry.drawing.area;
      if (entry.intact && device.left < area.right && area.left < device.right &&
          device.top < area.bottom && area.top < device.bottom)
        entry.intact = false;
    }
  }
  void markAllDrawn() {
    changedTop = 0;
    changedBottom = kAllRows;
    for (OpaqueText& entry : opaqueTexts) entry.intact = false;
  }
  // After a showing: nothing written since.
  void shown() {
    changedTop = kAllRows;
    changedBottom = 0;
    ++showings;
  }
  int deviceWidth() const { return width * scale; }
  int deviceHeight() const { return height * scale; }
  // The device pixel at (x, y) and the same to write; at scale 1 device and logical
  // pixels are the same.
  bool containsDevice(int x, int y) const {
    return x >= 0 && y >= 0 && x < deviceWidth() && y < deviceHeight();
  }
  std::uint32_t pixel(int x, int y) const {
    return containsDevice(x, y) ? pixels[static_cast<std::size_t>(y) * deviceWidth() + x] : 0;
  }
  void setPixel(int x, int y, std::uint32_t rgb) {
    if (!containsDevice(x, y)) return;
    pixels[static_cast<std::size_t>(y) * deviceWidth() + x] = rgb;
    markDrawn(RECT{x, y, x + 1, y + 1});
  }
  // Fills a rectangle given in device pixels, already inside the surface.
  void fillDevice(const RECT& r, std::uint32_t rgb) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    markDrawn(r);
    const std::size_t count = static_cast<std::size_t>(r.right - r.left);
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* row = &pixels[static_cast<std::size_t>(y) * deviceWidth() + r.left];
      // Black, the usual background, is all zero bytes: one memset a row.
      if (rgb == 0) {
        std::memset(row, 0, count * sizeof *row);
      } else {
        std::fill_n(row, count, rgb);
      }
    }
  }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // A logical rectangle in device pixels.
  RECT toDevice(const RECT& r) const {
    return RECT{r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
  }
};

// COLORREF (0x00BBGGRR) to surface pixel (0x00RRGGBB).
inline std::uint32_t toPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace platform
