// The icon as a panel shows it: the square of the icon art and its figures, taken out of
// the icon window's pixels and resampled to the sizes panels ask for.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::panel {

// Nearest-pixel resampling of a square of `from` pixels (0x00RRGGBB, rows `stride`
// apart) to `side` x `side`, each source pixel picked at the centre of its target pixel.
// ARGB32 with every pixel opaque, each pixel's four bytes in network order (A, R, G, B).
// `out` keeps its storage from one picture to the next.
void argbNetworkOrder(const std::uint32_t* from, int fromSide, int stride, int side,
                      std::vector<std::uint8_t>& out);
// The same into 0x00RRGGBB words (an embedded tray icon's pixels).
void resampleSquare(const std::uint32_t* from, int fromSide, int stride, int side,
                    std::vector<std::uint32_t>& out);

}  // namespace platform::panel
