// A minimal PNG encoder: one IHDR, one IDAT holding a zlib stream of uncompressed
// ("stored") deflate blocks, and IEND. The images are tiny, so no compression is needed
// and no library either. Rows use filter type 0.
#include "platform/gdi/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace platform {
namespace {

// Table-driven CRC-32 with the bits reflected, the form PNG chunks use. The register is inverted
// on entry and exit, so the default 0 starts it at all ones, and the result of one call can be
// passed as crc to carry on over more bytes.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // Each round drops the lowest bit and folds in the polynomial when that bit was 1. For n =
      // 128 seven rounds only shift it down to 1 and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Reducing after every byte keeps both sums below 65521, so nothing overflows and b fits the upper
// 16 bits. Empty data gives 1; the single byte 97 gives a = 98 and b = 98, so 0x00620062.
std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& body) {
  putBigEndian(out, static_cast<std::uint32_t>(body.size()));
  // Taken after the length is written, because a chunk's CRC covers its type and body but not its
  // length.
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  putBigEndian(out, crc32(out.data() + typeAt, body.size() + 4));
}

std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
  // The zlib header: read as one big-endian number it is 30721, a multiple of 31 as zlib demands.
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t offset = 0;
  // The test comes last so that empty input still yields one final, empty block, which deflate
  // needs to end the stream.
  do {
    // A stored block has a 16-bit length: 70000 bytes become blocks of 65535 and 4465, and just
    // the second is marked last.
    std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
    bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);
    // The length and its complement go low byte first, unlike the big-endian numbers of PNG and
    // the checksum below.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
               raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
  } while (offset < raw.size());
  putBigEndian(out, adler32(raw));
  return out;
}

}  // namespace

bool writePng(const Surface& surface, const std::string& path) {
  // The picture is what the screen shows: device pixels.
  int width = surface.deviceWidth();
  int height = surface.deviceHeight();
  if (width <= 0 || height <= 0 ||
      surface.pixels.size() != static_cast<std::size_t>(width) * height) {
    return false;
  }
  std::vector<std::uint8_t> raw;
  // One filter byte and three colour bytes per pixel: a row 2 pixels wide takes 7 bytes.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = surface.pixel(x, y);
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, no interlace
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlibStored(raw));
  putChunk(png, "IEND", {});
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Flushing before the test makes a failure to write out buffered bytes count; left to the
  // destructor it would go unnoticed.
  return static_cast<bool>(file.flush());
}

}  // namespace platform
