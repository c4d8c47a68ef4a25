/*
 * Works out the chunk sizes from the data length first, then appends tags and little-endian
 * numbers to one vector in file order, so the order of the calls is the layout.
 */
#include "riff_wave_image.h"

namespace make_sounds {
namespace {

// Takes four-character literals; the fifth array element, the terminating zero, is left out.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Lowest byte first on any host: 16 in 4 bytes becomes 10 00 00 00 in hex.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> riffWaveImage8BitMono(int rate, const std::vector<std::uint8_t>& data) {
  const auto dataSize = static_cast<std::uint32_t>(data.size());
  const std::uint32_t pad = dataSize & 1u;
  // Three samples need a pad byte: 4 + 24 + (8 + 3 + 1) = 40, in an image of 48 bytes.
  const std::uint32_t riffSize = 4 + (8 + 16) + (8 + dataSize + pad);

  std::vector<std::uint8_t> out;
  out.reserve(8 + riffSize);
  putTag(out, "RIFF");
  putLe(out, riffSize, 4);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putLe(out, 16, 4);
  putLe(out, 1, 2);                                // PCM
  putLe(out, 1, 2);                                // mono
  putLe(out, static_cast<std::uint32_t>(rate), 4);  // samples per second
  // Equals the sample rate because one mono sample is one byte.
  putLe(out, static_cast<std::uint32_t>(rate), 4);  // bytes per second
  putLe(out, 1, 2);                                // block align
  putLe(out, 8, 2);                                // bits per sample
  putTag(out, "data");
  putLe(out, dataSize, 4);
  out.insert(out.end(), data.begin(), data.end());
  if (pad) out.push_back(0);
  return out;
}

}  // namespace make_sounds
