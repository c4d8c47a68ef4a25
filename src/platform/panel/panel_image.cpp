#include "platform/panel/panel_image.h"

#include <cstring>

namespace platform::panel {
namespace {

// The source pixel under the centre of target pixel `i`.
int sourceIndex(int i, int fromSide, int side) {
  return static_cast<int>((static_cast<long>(2 * i + 1) * fromSide) / (2L * side));
}

// Where each target column (and row) takes its pixel from, worked out once per picture.
const std::vector<int>& sourceIndexes(int fromSide, int side) {
  static thread_local std::vector<int> indexes;
  indexes.resize(static_cast<std::size_t>(side));
  for (int i = 0; i < side; ++i) indexes[static_cast<std::size_t>(i)] = sourceIndex(i, fromSide, side);
  return indexes;
}

}  // namespace

void resampleSquare(const std::uint32_t* from, int fromSide, int stride, int side,
                    std::vector<std::uint32_t>& out) {
  out.resize(static_cast<std::size_t>(side) * side);
  const std::vector<int>& at = sourceIndexes(fromSide, side);
  std::uint32_t* to = out.data();
  for (int y = 0; y < side; ++y) {
    const std::uint32_t* row = from + static_cast<long>(at[static_cast<std::size_t>(y)]) * stride;
    for (int x = 0; x < side; ++x) *to++ = row[at[static_cast<std::size_t>(x)]] & 0xFFFFFFu;
  }
}

void argbNetworkOrder(const std::uint32_t* from, int fromSide, int stride, int side,
                      std::vector<std::uint8_t>& out) {
  out.resize(static_cast<std::size_t>(side) * side * 4);
  const std::vector<int>& at = sourceIndexes(fromSide, side);
  std::uint8_t* to = out.data();
  for (int y = 0; y < side; ++y) {
    const std::uint32_t* row = from + static_cast<long>(at[static_cast<std::size_t>(y)]) * stride;
    for (int x = 0; x < side; ++x, to += 4) {
      // 0xAARRGGBB with A opaque, stored most significant byte first.
      std::uint32_t word = __builtin_bswap32(row[at[static_cast<std::size_t>(x)]] | 0xFF000000u);
      std::memcpy(to, &word, 4);
    }
  }
}

}  // namespace platform::panel
