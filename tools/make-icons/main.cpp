// Writes the program's "HORLOG" icon as PNG files for the desktop's icon theme:
// OUTDIR/<N>x<N>/apps/horlogix.png for each size given. Every pixel of a scaled icon is
// the nearest pixel of the 32-pixel image, never a blend, so the pixel art stays sharp and
// holds only the icon's own colours. (At 48 pixels, a size that is not a whole multiple,
// the source pixels alternately cover one and two rows and columns.)
//   make-icons OUTDIR 32 48 64 128
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gdi/png_writer.h"
#include "platform/pixels/surface.h"
#include "resources/icons.h"

namespace {

std::uint32_t readWord(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Nearest-neighbour scaling: the target pixel (x, y) shows source pixel (x*w/side, y*h/side).
platform::Surface scaledIcon(const std::uint8_t* image, int side) {
  const int width = static_cast<int>(readWord(image));
  const int height = static_cast<int>(readWord(image + 4));
  platform::Surface surface;
  surface.resize(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int sx = x * width / side;
      const int sy = y * height / side;
      surface.setPixel(x, y, readWord(image + 8 + 4 * (sy * width + sx)));
    }
  }
  return surface;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-icons OUTDIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path top = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side < 1 || side > 1024) {
      std::fprintf(stderr, "make-icons: '%s' is not a size between 1 and 1024\n", argv[i]);
      return 2;
    }
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const std::filesystem::path dir = top / size / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::filesystem::path file = dir / "horlogix.png";
    if (!platform::writePng(scaledIcon(resources::kIconHorlog, side), file.string())) {
      std::fprintf(stderr, "make-icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
