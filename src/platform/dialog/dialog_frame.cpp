/*
 * Works out how thick a dialog's frame is and draws a window complete with that frame. The picture
 * is built from the outside in: face colour, border, caption, then the client's pixels copied over
 * the middle. framedWindowPicture reads the insets stored in the window rather than calling
 * dialogFrameInsets, and leaves the window's own surface unchanged.
 */
#include "platform/dialog/dialog_frame.h"

#include <algorithm>

#include "platform/core/window_access.h"
#include "platform/core/window_manager.h"
#include "platform/dialog/control_drawing.h"

namespace platform {

// WS_CAPTION is made of two style bits, so both must be set; a plain border alone gets no caption.
// With a caption the top inset is 4 + 20 = 24.
RECT dialogFrameInsets(DWORD style) {
  int top = kDialogFrameWidth + ((style & WS_CAPTION) == WS_CAPTION ? kDialogCaptionHeight : 0);
  return RECT{kDialogFrameWidth, top, kDialogFrameWidth, kDialogFrameWidth};
}

Surface framedWindowPicture(HWND window) {
  Surface picture;
  Window* w = windowManager().findOwn(window);
  if (w == nullptr) return picture;
  const RECT& in = w->frameInsets;
  int width = w->surface.width + in.left + in.right;
  int height = w->surface.height + in.top + in.bottom;
  // Set before the resize, because the row copy below needs both surfaces at one scale.
  picture.scale = w->surface.scale;
  picture.resize(width, height, kFacePixel);
  Painter painter(picture, RECT{0, 0, width, height});
  // The modal frame: a black outline, the face, and a black line around the client.
  painter.frame(RECT{0, 0, width, height}, kBlackPixel);
  if ((w->style & WS_THICKFRAME) != 0) {
    // A sizing frame: a flat band cut by black marks where the corners' handles end.
    const int corner = kDialogFrameWidth + kDialogCaptionHeight;
    for (int x : {corner, width - 1 - corner}) painter.fill(RECT{x, 0, x + 1, in.left}, kBlackPixel);
    for (int x : {corner, width - 1 - corner}) {
      painter.fill(RECT{x, height - in.bottom, x + 1, height}, kBlackPixel);
    }
    for (int y : {corner, height - 1 - corner}) {
      painter.fill(RECT{0, y, in.left, y + 1}, kBlackPixel);
      painter.fill(RECT{width - in.right, y, width, y + 1}, kBlackPixel);
    }
  } else {
    painter.bevel(RECT{1, 1, width - 1, height - 1}, kHighlightPixel, kShadowPixel);
  }
  painter.frame(RECT{in.left - 1, in.top - 1, width - in.right + 1, height - in.bottom + 1},
                kBlackPixel);
  // Only a caption makes the top inset larger than the left one. With insets 24 and 4 the bar
  // covers rows 4 to 22, and row 23 keeps the black line.
  if (in.top > in.left) {
    RECT bar{in.left, in.left, width - in.right, in.top - 1};
    painter.fill(bar, kCaptionPixel);
    Painter captionPainter(picture, bar);
    int textWidthPx = textWidth(w->title);
    // A title too wide for the bar starts 2 pixels in, not at a negative offset.
    int x = bar.left + std::max(2, (bar.right - bar.left - textWidthPx) / 2);
    int y = bar.top + (bar.bottom - bar.top - 16) / 2;
    captionPainter.text(x, y, w->title, kHighlightPixel);
  }
  // The client's device pixels go in whole, at the picture's scale.
  const Surface& client = w->surface;
  int scale = client.scale;
  for (int y = 0; y < client.deviceHeight(); ++y) {
    const std::uint32_t* from = &client.pixels[static_cast<std::size_t>(y) * client.deviceWidth()];
    // Insets are in logical pixels, so they are scaled here: at scale 2 a left inset of 4 skips 8
    // device pixels.
    std::uint32_t* to = &picture.pixels[static_cast<std::size_t>(y + in.top * scale) * picture.deviceWidth() +
                                        static_cast<std::size_t>(in.left * scale)];
    std::copy(from, from + client.deviceWidth(), to);
  }
  return picture;
}

}  // namespace platform
