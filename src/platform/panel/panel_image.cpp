/*
 * Picks pixels out of a square picture to make it larger or smaller, without blending. A table of
 * source indexes is worked out once per pair of sizes and serves for both columns and rows, as
 * both pictures are square. One path fills a caller's vector with plain pixel words; the other
 * keeps a byte picture between calls and makes again just the rows flagged as changed.
 */
#include "platform/panel/panel_image.h"

#include <cstring>

namespace platform::panel {
namespace {

// The source pixel under the centre of target pixel `i`.
int sourceIndex(int i, int fromSide, int side) {
  // From 48 to 32, target pixels 0, 1, 2 and 31 take source pixels 0, 2, 3 and 47. The result
  // stays below fromSide for i below side.
  return static_cast<int>((static_cast<long>(2 * i + 1) * fromSide) / (2L * side));
}

void sourceIndexes(int fromSide, int side, std::vector<int>& at) {
  at.resize(static_cast<std::size_t>(side));
  for (int i = 0; i < side; ++i) at[static_cast<std::size_t>(i)] = sourceIndex(i, fromSide, side);
}

// 0x00RRGGBB made opaque, most significant byte first.
inline void storeArgb(std::uint8_t* to, std::uint32_t pixel) {
  // The swap puts the alpha byte first in memory on a little-endian machine: 0x00112233 is stored
  // as FF 11 22 33.
  std::uint32_t word = __builtin_bswap32(pixel | 0xFF000000u);
  std::memcpy(to, &word, 4);
}

}  // namespace

void resampleSquare(const std::uint32_t* from, int fromSide, int stride, int side,
                    std::vector<std::uint32_t>& out) {
  // Kept per thread so that repeated calls reuse its storage.
  static thread_local std::vector<int> at;
  sourceIndexes(fromSide, side, at);
  out.resize(static_cast<std::size_t>(side) * side);
  std::uint32_t* to = out.data();
  for (int y = 0; y < side; ++y) {
    const std::uint32_t* row = from + static_cast<long>(at[static_cast<std::size_t>(y)]) * stride;
    for (int x = 0; x < side; ++x) *to++ = row[at[static_cast<std::size_t>(x)]] & 0xFFFFFFu;
  }
}

// The bytes start as zeros, so the first update must flag all source rows.
ArgbPixmap::ArgbPixmap(int fromSide, int side)
    : fromSide_(fromSide), side_(side), bytes_(static_cast<std::size_t>(side) * side * 4) {
  sourceIndexes(fromSide, side, at_);
}

void ArgbPixmap::update(const std::uint32_t* from, const std::uint8_t* changedRows) {
  const int* at = at_.data();
  for (int y = 0; y < side_; ++y) {
    int fromY = at[y];
    // When shrinking, some source rows are picked by no target row, and a change in those costs
    // nothing.
    if (changedRows[fromY] == 0) continue;
    const std::uint32_t* row = from + static_cast<long>(fromY) * fromSide_;
    std::uint8_t* to = &bytes_[static_cast<std::size_t>(y) * side_ * 4];
    if (side_ == fromSide_) {
      for (int x = 0; x < side_; ++x, to += 4) storeArgb(to, row[x]);  // the icon's own pixels
    } else {
      for (int x = 0; x < side_; ++x, to += 4) storeArgb(to, row[at[x]]);
    }
  }
}

}  // namespace platform::panel
