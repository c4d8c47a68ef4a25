// Test sound files: a private temporary directory, and files of any format written
// with libsndfile or byte for byte.
#pragma once

#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sound_test {

// A fresh directory under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/horlogix-sound-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A 440 Hz sine at half scale, `frames` long, written in the given libsndfile format.
inline bool writeToneFile(const std::string& path, int format, int rate, int channels,
                          int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<double> samples(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples[static_cast<std::size_t>(i) * channels + c] =
          0.5 * std::sin(6.283185307 * 440.0 * i / rate + c);
    }
  }
  const sf_count_t written = sf_writef_double(file, samples.data(), frames);
  sf_close(file);
  return written == frames;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A hand-made PCM WAVE image whose header fields can be set to anything, lies included.
struct WaveFields {
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 16;
  std::uint32_t dataSizeField = 0;  // 0: the true size
  std::uint32_t dataBytes = 200;
};

inline std::vector<std::uint8_t> waveImage(const WaveFields& f) {
  std::vector<std::uint8_t> out;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint16_t align = static_cast<std::uint16_t>(f.channels * ((f.bits + 7) / 8));
  tag("RIFF");
  le(36 + f.dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  le(16, 4);
  le(f.format, 2);
  le(f.channels, 2);
  le(f.rate, 4);
  le(f.rate * align, 4);
  le(align, 2);
  le(f.bits, 2);
  tag("data");
  le(f.dataSizeField != 0 ? f.dataSizeField : f.dataBytes, 4);
  for (std::uint32_t i = 0; i < f.dataBytes; ++i) out.push_back(static_cast<std::uint8_t>(i * 37));
  return out;
}

}  // namespace sound_test
