/*
 * Builds a whole 8-bit mono sound file in memory, header first and then a fading tone, and writes
 * it out in one go.
 */
#include "sim/wave_file_writer.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace sim {
namespace {

// Lowest byte first, whatever the host's byte order, as RIFF requires.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

bool writeWaveFile(const std::string& path, double seconds) {
  constexpr std::uint32_t kRate = 8000;
  // Written as a negated comparison so that NaN is refused along with negative lengths; the upper
  // limit keeps the frame count well within 32 bits.
  if (!(seconds >= 0) || seconds > 3600) return false;
  auto frames = static_cast<std::uint32_t>(std::llround(seconds * kRate));
  std::vector<std::uint8_t> data;
  data.reserve(frames + 45);
  putTag(data, "RIFF");
  // Counts everything after this field, padding included: half a second is 4000 frames, giving
  // 4036 here and a file of 4044 bytes.
  put32(data, 36 + frames + (frames & 1));
  putTag(data, "WAVE");
  putTag(data, "fmt ");
  put32(data, 16);
  put16(data, 1);  // PCM
  put16(data, 1);  // mono
  put32(data, kRate);
  put32(data, kRate);  // bytes per second
  put16(data, 1);      // block align
  put16(data, 8);      // bits per sample
  putTag(data, "data");
  put32(data, frames);
  for (std::uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0.3 * std::sin(2 * M_PI * 660 * t) * std::exp(-3 * t);
    // Silence is 128 in 8-bit PCM; the samples stay within 38 of it.
    data.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 127)));
  }
  // RIFF chunks are padded to an even length, but the data size above leaves the pad byte out.
  if (frames & 1) data.push_back(0);
  std::error_code ec;
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

}  // namespace sim
