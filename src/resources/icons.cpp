// The two icons, drawn as character grids: one character per pixel, looked up in the
// 16-colour palette below. Each grid is turned into the platform's icon image (width,
// height, then 0x00RRGGBB pixels, all 32-bit little-endian) by a constexpr function, and
// the bytes are spelled into the exported arrays by the ICON_BYTES macros, so the arrays
// are constant-initialized: the resource table may take them during static
// initialization in any order.
//
// ZOZIR: two sunken black panels (image rows 2..14 and 17..29, columns 2..29) with
// dark grey top and left frame lines and white bottom and right ones, on a grey face
// whose bottom and right border are darker. The tick paints its figures into the panels.
// HORLOG: the same face with "HOR" and "LOG" in coloured letters on the panels.
#include "resources/icons.h"

#include <array>
#include <cstdint>

namespace resources {
namespace {

constexpr int kSide = 32;
constexpr std::size_t kImageBytes = 8 + 4 * kSide * kSide;

struct PaletteEntry {
  char key;
  std::uint32_t rgb;
};

// The sixteen colours of the classic VGA palette.
constexpr PaletteEntry kPalette[] = {
    {'.', 0x000000}, {'r', 0x800000}, {'g', 0x008000}, {'y', 0x808000},
    {'b', 0x000080}, {'m', 0x800080}, {'c', 0x008080}, {'+', 0xC0C0C0},
    {'#', 0x808080}, {'R', 0xFF0000}, {'G', 0x00FF00}, {'Y', 0xFFFF00},
    {'B', 0x0000FF}, {'M', 0xFF00FF}, {'C', 0x00FFFF}, {'W', 0xFFFFFF},
};

constexpr std::uint32_t paletteColour(char key) {
  for (const PaletteEntry& entry : kPalette) {
    if (entry.key == key) return entry.rgb;
  }
  throw "icon grid uses a character that is not in the palette";  // fails the build
}

using Grid = std::array<const char*, kSide>;

constexpr void putWord(std::array<std::uint8_t, kImageBytes>& image, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::array<std::uint8_t, kImageBytes> encodeIcon(const Grid& grid) {
  std::array<std::uint8_t, kImageBytes> image{};
  putWord(image, 0, kSide);
  putWord(image, 4, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (grid[y][x] == '\0') throw "icon grid row is too short";
      putWord(image, 8 + 4 * (y * kSide + x), paletteColour(grid[y][x]));
    }
    if (grid[y][kSide] != '\0') throw "icon grid row is too long";
  }
  return image;
}

constexpr Grid kZozirGrid = {
    "++++++++++++++++++++++++++++++++",
    "+#############################W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW#",
    "+#############################W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+#............................W#",
    "+WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW#",
    "+###############################",
};

constexpr Grid kHorlogGrid = {
    "++++++++++++++++++++++++++++++++",
    "+#############################W#",
    "+#............................W#",
    "+#............................W#",
    "+#..RR..RR....YYYY....GGGGG...W#",
    "+#..RR..RR...YY..YY...GG..GG..W#",
    "+#..RR..RR...YY..YY...GG..GG..W#",
    "+#..RR..RR...YY..YY...GG..GG..W#",
    "+#..RRRRRR...YY..YY...GGGGG...W#",
    "+#..RR..RR...YY..YY...GG.GG...W#",
    "+#..RR..RR...YY..YY...GG..GG..W#",
    "+#..RR..RR...YY..YY...GG..GG..W#",
    "+#..RR..RR....YYYY....GG..GG..W#",
    "+#............................W#",
    "+#............................W#",
    "+WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW#",
    "+#############################W#",
    "+#............................W#",
    "+#............................W#",
    "+#..CC........MMMM.....BBBB...W#",
    "+#..CC.......MM..MM...BB..BB..W#",
    "+#..CC.......MM..MM...BB......W#",
    "+#..CC.......MM..MM...BB......W#",
    "+#..CC.......MM..MM...BB.BBB..W#",
    "+#..CC.......MM..MM...BB..BB..W#",
    "+#..CC.......MM..MM...BB..BB..W#",
    "+#..CC.......MM..MM...BB..BB..W#",
    "+#..CCCCCC....MMMM.....BBBB...W#",
    "+#............................W#",
    "+#............................W#",
    "+WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW#",
    "+###############################",
};

constexpr auto kZozirImage = encodeIcon(kZozirGrid);
constexpr auto kHorlogImage = encodeIcon(kHorlogGrid);

}  // namespace

// An array cannot be initialized from another array, so its initializer lists every byte:
// 4104 = 8 * 512 + 8 elements.
#define ICON_BYTE(image, i) image[i],
#define ICON_BYTES8(image, i)                                                                 \
  ICON_BYTE(image, (i)) ICON_BYTE(image, (i) + 1) ICON_BYTE(image, (i) + 2)                    \
      ICON_BYTE(image, (i) + 3) ICON_BYTE(image, (i) + 4) ICON_BYTE(image, (i) + 5)            \
          ICON_BYTE(image, (i) + 6) ICON_BYTE(image, (i) + 7)
#define ICON_BYTES64(image, i)                                                                \
  ICON_BYTES8(image, (i)) ICON_BYTES8(image, (i) + 8) ICON_BYTES8(image, (i) + 16)             \
      ICON_BYTES8(image, (i) + 24) ICON_BYTES8(image, (i) + 32) ICON_BYTES8(image, (i) + 40)   \
          ICON_BYTES8(image, (i) + 48) ICON_BYTES8(image, (i) + 56)
#define ICON_BYTES512(image, i)                                                               \
  ICON_BYTES64(image, (i)) ICON_BYTES64(image, (i) + 64) ICON_BYTES64(image, (i) + 128)        \
      ICON_BYTES64(image, (i) + 192) ICON_BYTES64(image, (i) + 256)                            \
          ICON_BYTES64(image, (i) + 320) ICON_BYTES64(image, (i) + 384)                        \
              ICON_BYTES64(image, (i) + 448)
#define ICON_BYTES4096(image)                                                                 \
  ICON_BYTES512(image, 0) ICON_BYTES512(image, 512) ICON_BYTES512(image, 1024)                 \
      ICON_BYTES512(image, 1536) ICON_BYTES512(image, 2048) ICON_BYTES512(image, 2560)         \
          ICON_BYTES512(image, 3072) ICON_BYTES512(image, 3584)
#define ICON_IMAGE_BYTES(image) ICON_BYTES4096(image) ICON_BYTES8(image, 4096)

static_assert(kImageBytes == 4096 + 8);

extern const std::uint8_t kIconZozir[kImageBytes] = {ICON_IMAGE_BYTES(kZozirImage)};
extern const std::size_t kIconZozirSize = kImageBytes;
extern const std::uint8_t kIconHorlog[kImageBytes] = {ICON_IMAGE_BYTES(kHorlogImage)};
extern const std::size_t kIconHorlogSize = kImageBytes;

}  // namespace resources
