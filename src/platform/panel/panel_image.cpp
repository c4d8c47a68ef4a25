#include "platform/panel/panel_image.h"

namespace platform::panel {
namespace {

// The source pixel under the centre of target pixel `i`.
int sourceIndex(int i, int fromSide, int side) {
  return static_cast<int>((static_cast<long>(2 * i + 1) * fromSide) / (2L * side));
}

}  // namespace

void resampleSquare(const std::uint32_t* from, int fromSide, int stride, int side,
                    std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    const std::uint32_t* row = from + static_cast<long>(sourceIndex(y, fromSide, side)) * stride;
    for (int x = 0; x < side; ++x)
      out[static_cast<std::size_t>(y) * side + x] = row[sourceIndex(x, fromSide, side)] & 0xFFFFFFu;
  }
}

std::vector<std::uint8_t> argbNetworkOrder(const std::uint32_t* from, int fromSide, int stride,
                                           int side) {
  std::vector<std::uint32_t> square;
  resampleSquare(from, fromSide, stride, side, square);
  std::vector<std::uint8_t> bytes(square.size() * 4);
  for (std::size_t i = 0; i < square.size(); ++i) {
    bytes[4 * i] = 0xFF;
    bytes[4 * i + 1] = static_cast<std::uint8_t>(square[i] >> 16);
    bytes[4 * i + 2] = static_cast<std::uint8_t>(square[i] >> 8);
    bytes[4 * i + 3] = static_cast<std::uint8_t>(square[i]);
  }
  return bytes;
}

}  // namespace platform::panel
