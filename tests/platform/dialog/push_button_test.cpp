// A push button whose text is wider than its face (a file title shortened for a slightly
// wider room) keeps its bevel and its focus rectangle whole; the text is cut inside them.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/window_access.h"
#include "platform/dialog/dialog_fixture.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/dialog_state.h"

namespace {

using testing_support::DialogTest;

class PushButtonTest : public DialogTest {};

struct Painted {
  std::vector<std::uint32_t> pixels;
  RECT rect{};
};

Painted paintedButton(HWND dialog, const char* text) {
  HWND button = GetDlgItem(dialog, IDOK);
  SetWindowText(button, text);
  SetFocus(button);
  Painted out;
  platform::Control* control = platform::findControl(button);
  const platform::Surface* surface = platform::windowSurface(dialog);
  if (control == nullptr || surface == nullptr) return out;
  out.rect = control->rect;
  for (int y = out.rect.top; y < out.rect.bottom; ++y) {
    for (int x = out.rect.left; x < out.rect.right; ++x) out.pixels.push_back(surface->pixel(x, y));
  }
  return out;
}

TEST_F(PushButtonTest, AnOverlongTextStaysInsideTheBevelAndTheFocusRectangle) {
  Painted fitting, overlong;
  runDialog("PLAIN", {[&](HWND d) { fitting = paintedButton(d, "ok.wav"); },
                      [&](HWND d) { overlong = paintedButton(d, "the-chime-of-the-hour-with-a-long-name.wav"); }});
  ASSERT_FALSE(fitting.pixels.empty());
  ASSERT_EQ(fitting.pixels.size(), overlong.pixels.size());
  int width = fitting.rect.right - fitting.rect.left;
  int height = fitting.rect.bottom - fitting.rect.top;
  auto at = [width](const Painted& p, int x, int y) { return p.pixels[static_cast<std::size_t>(y * width + x)]; };
  // The focused button has the heavy border: outline, frame, then a bevel two pixels wide.
  const int ring = 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool inRing = x < ring || y < ring || x >= width - ring || y >= height - ring;
      if (!inRing) continue;
      ASSERT_EQ(at(overlong, x, y), at(fitting, x, y)) << "the text painted over the border at " << x << "," << y;
    }
  }
  // The focus rectangle runs along the inside of the bevel, every other pixel black, whole.
  int lineHeight = platform::dialogFontMetrics().lineHeight;
  int top = (height - lineHeight) / 2;
  int left = ring, right = width - ring - 1;
  for (int y = top; y < top + lineHeight; y += 2) {
    EXPECT_EQ(at(overlong, left, y), 0x000000u) << "left edge, row " << y;
    EXPECT_EQ(at(overlong, right, y), 0x000000u) << "right edge, row " << y;
  }
  for (int x = left; x <= right; x += 2) {
    EXPECT_EQ(at(overlong, x, top), 0x000000u) << "top edge, column " << x;
  }
  // Between the dots of the left edge, nothing of the text.
  for (int y = top + 1; y < top + lineHeight - 1; y += 2) {
    EXPECT_NE(at(overlong, left, y), 0x000000u) << "text over the focus rectangle at row " << y;
  }
}

}  // namespace
