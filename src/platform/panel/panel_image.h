// The icon as a panel shows it: the square of the icon art and its figures, taken out of
// the icon window's pixels and resampled to the sizes panels ask for.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::panel {

// Nearest-pixel resampling of a square of `from` pixels (0x00RRGGBB, rows `stride`
// apart) to `side` x `side`, each source pixel picked at the centre of its target pixel,
// into 0x00RRGGBB words (an embedded tray icon's pixels). `out` keeps its storage.
void resampleSquare(const std::uint32_t* from, int fromSide, int stride, int side,
                    std::vector<std::uint32_t>& out);

// One size of the icon as a StatusNotifierItem hands it over: ARGB32 with every pixel
// opaque, each pixel's four bytes in network order (A, R, G, B), resampled as above.
// It is kept from one picture to the next and only the rows whose source row changed
// are made again (a change of one figure touches half of them); nothing is allocated
// once the sizes are set.
class ArgbPixmap {
 public:
  ArgbPixmap(int fromSide, int side);
  int side() const { return side_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // `from`: the square, rows packed; `changedRows`: one flag per source row.
  void update(const std::uint32_t* from, const std::uint8_t* changedRows);

 private:
  int fromSide_;
  int side_;
  std::vector<int> at_;  // the source column (and row) of each target column (and row)
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::panel
