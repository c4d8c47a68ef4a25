// A deterministic stand-in for the fuzzer where libFuzzer is not available (g++): for
// about two seconds it feeds checkWaveInput with mutants of valid sound images made
// with a fixed seed: truncations, flipped bytes, and header fields (sizes, channel
// counts, rates, bit depths) overwritten with boundary values. Any failure aborts, and
// so does any output on stderr: bad input must be refused silently.
//
// usage: wave-random-driver SCRATCH_FILE [SECONDS]
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sound/sound_files.h"
#include "resources/sounds.h"
#include "wave_input_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A valid image in a libsndfile format, written to memory through a temporary file.
Bytes encoded(int format, int rate, int channels, int frames) {
  sound_test::TempDir dir;
  const std::string path = dir.file("seed");
  if (!sound_test::writeToneFile(path, format, rate, channels, frames)) return {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  Bytes bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}

std::vector<Bytes> seeds() {
  std::vector<Bytes> out = {
      sound_test::waveImage({}),
      sound_test::waveImage({.channels = 2, .rate = 44100, .bits = 8, .dataBytes = 300}),
      Bytes(resources::kSoundAlarm, resources::kSoundAlarm + 512),
      encoded(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 100),
      encoded(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 100),
      encoded(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 11025, 2, 100),
      encoded(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 100),
      encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 500),
  };
  return out;
}

constexpr std::uint32_t kBoundaryValues[] = {0,          1,          2,          0x7F,
                                             0xFF,       0x8000,     0xFFFF,     0x10000,
                                             0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

Bytes mutate(const Bytes& seed, std::mt19937& random) {
  Bytes bytes = seed;
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int step = 0; step < steps && !bytes.empty(); ++step) {
    const std::size_t at = random() % bytes.size();
    switch (random() % 4) {
      case 0:  // truncate
        bytes.resize(at);
        break;
      case 1:  // flip a byte
        bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 2: {  // a header field (the first 64 bytes) set to a boundary value
        const std::size_t field = (random() % 16) * 4 % std::max<std::size_t>(bytes.size(), 1);
        const std::uint32_t value = kBoundaryValues[random() % std::size(kBoundaryValues)];
        const int width = random() % 2 ? 2 : 4;
        for (int i = 0; i < width && field + i < bytes.size(); ++i) {
          bytes[field + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        break;
      }
      default:  // random garbage in place
        bytes[at] = static_cast<std::uint8_t>(random());
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wave-random-driver SCRATCH_FILE [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  fuzz_wave::setUpChecks(argv[1]);
  std::fflush(stderr);
  std::FILE* errors = std::tmpfile();
  const int realStderr = dup(STDERR_FILENO);
  dup2(fileno(errors), STDERR_FILENO);
  const std::vector<Bytes> pool = seeds();
  for (const Bytes& seed : pool) fuzz_wave::checkWaveInput(seed.data(), seed.size());

  std::mt19937 random(20240601);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long inputs = 0;
  while (std::chrono::steady_clock::now() < end) {
    const Bytes input = mutate(pool[random() % pool.size()], random);
    fuzz_wave::checkWaveInput(input.data(), input.size());
    ++inputs;
  }
  std::fflush(stderr);
  dup2(realStderr, STDERR_FILENO);
  const long errorBytes = std::ftell(errors);
  if (errorBytes != 0) {
    std::fprintf(stderr, "wave-random-driver: %ld bytes written to stderr while decoding\n",
                 errorBytes);
    return 1;
  }
  std::printf("wave-random-driver: %ld inputs, nothing on stderr, no failure\n", inputs);
  std::remove(argv[1]);
  return 0;
}
