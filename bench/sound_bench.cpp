// The cost of one synchronous play through the real ALSA path. ALSA's "default" device
// is routed to the file plugin (set up below, before any ALSA call), which writes the
// frames without pacing them, so the time measured is all overhead: opening the device,
// configuring it, writing, draining and closing. References measured in the same run:
// decoding the same sound, and a plain memcpy of its sample bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound/audio_output.h"
#include "platform/sound/wave_decoder.h"
#include "resources/sounds.h"

namespace {

// Runs at static initialization, before the benchmark main and any ALSA call.
struct FileDeviceSetup {
  std::filesystem::path dir;
  FileDeviceSetup() {
    char pattern[] = "/tmp/horlogix-sound-bench-XXXXXX";
    dir = mkdtemp(pattern);
    const auto conf = dir / "file-device.conf";
    std::ofstream(conf) << "pcm.!default { type file slave.pcm \"null\" file \""
                        << (dir / "played.raw").string() << "\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf.string()).c_str(), 1);
  }
  ~FileDeviceSetup() { std::filesystem::remove_all(dir); }
} gFileDevice;

const platform::PcmSound& bang() {
  static const platform::PcmSound sound =
      *platform::decodeSoundImage(resources::kSoundBang, resources::kSoundBangSize);
  return sound;
}

void BM_PlayBangOnFileDevice(benchmark::State& state) {
  const platform::PcmSound& sound = bang();
  for (auto _ : state) {
    if (!platform::playOnDefaultDevice(sound)) {
      state.SkipWithError("the ALSA file device could not be opened");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(sound.samples.size() * sizeof(std::int16_t)));
}
BENCHMARK(BM_PlayBangOnFileDevice)->Unit(benchmark::kMillisecond);

void BM_DecodeBang(benchmark::State& state) {
  for (auto _ : state) {
    auto sound = platform::decodeSoundImage(resources::kSoundBang, resources::kSoundBangSize);
    benchmark::DoNotOptimize(sound);
  }
}
BENCHMARK(BM_DecodeBang)->Unit(benchmark::kMillisecond);

void BM_MemcpyBangSamples(benchmark::State& state) {
  const platform::PcmSound& sound = bang();
  const std::size_t bytes = sound.samples.size() * sizeof(std::int16_t);
  std::vector<char> target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), sound.samples.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpyBangSamples)->Unit(benchmark::kMillisecond);

}  // namespace
