// The sums are done on signed 16-bit values as the classic desktop did: halving truncates
// toward zero, so an odd size puts the extra pixel right of and below the centre, and
// coordinates past 32767 wrap instead of growing.
#include "dialogs/center_dialog.h"

namespace {
std::int16_t word(int value) { return static_cast<std::int16_t>(value); }
std::int16_t half(std::int16_t value) { return word(value / 2); }
}  // namespace

void CenterDialog(HWND dialog, std::int16_t offsetY) {
  RECT frame;
  GetWindowRect(dialog, &frame);
  const std::int16_t width = word(frame.right - frame.left);
  const std::int16_t height = word(frame.bottom - frame.top);

  const HWND owner = GetParent(dialog);
  RECT client;
  GetClientRect(owner, &client);
  POINT centre;
  centre.x = half(word(client.right - client.left));
  centre.y = half(word(client.bottom - client.top));
  ClientToScreen(owner, &centre);

  const std::int16_t x = word(word(centre.x) - half(width));
  std::int16_t y = word(word(centre.y) - half(height));
  if (offsetY != 0) y = word(y + offsetY);
  MoveWindow(dialog, x, y, width, height, FALSE);
}
