/*
 * Decodes each input directly first, and that result sets the label that the later memory and file
 * plays must record. The checks share one backend, scratch path and resource entry, so setUpChecks
 * must run before checkWaveInput.
 */
#include "wave_input_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/kernel/resource_table.h"
#include "platform/sound/recording_backend.h"
#include "platform/sound/wave_decoder.h"
#include "platform/win16.h"

namespace fuzz_wave {
namespace {

sound_test::RecordingBackend* gBackend = nullptr;
std::string gScratchFile;
platform::ResourceEntry gEntry{"WAVE", "FUZZ", nullptr, 0};

void require(bool condition, const char* what) {
  if (!condition) {
    std::printf("fuzz-wave: %s\n", what);  // stdout: the driver watches stderr
    std::fflush(stdout);
    std::abort();
  }
}

// Exactly one sound since the last call, and the expected one.
void requirePlayed(const char* label) {
  // The count is checked first so that played[0] exists; clearing afterwards lets the next play
  // count from zero.
  require(gBackend->played.size() == 1, "not exactly one sound played");
  require(gBackend->played[0].label == label, "wrong sound played");
  gBackend->played.clear();
}

}  // namespace

void setUpChecks(const std::string& scratchFile) {
  // A repeated call keeps the first scratch path.
  if (gBackend != nullptr) return;
  gBackend = &sound_test::installRecordingBackend();
  gScratchFile = scratchFile;
  platform::registerResourceTable(&gEntry, 1);
}

void checkWaveInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so a read past the end is a sanitizer report.
  std::vector<std::uint8_t> image(data, data + size);
  const auto decoded = platform::decodeSoundImage(image.data(), image.size());
  if (decoded) {
    require(decoded->channels > 0 && decoded->rate > 0, "decoded sound without a shape");
    // Two channels and 100 frames need exactly 200 samples.
    require(decoded->samples.size() == decoded->frames() * static_cast<std::size_t>(decoded->channels),
            "partial frame");
  }

  // The memory play is expected under this entry's name, so the entry must point at the same bytes
  // beforehand.
  gEntry.data = image.data();
  gEntry.size = image.size();
  // An empty vector's data() may be null, so empty input goes only through the file.
  if (!image.empty()) {
    sndPlaySound(reinterpret_cast<LPCSTR>(image.data()), SND_MEMORY);
    requirePlayed(decoded ? "FUZZ" : "default");
  }

  if (!gScratchFile.empty()) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // playback opens the file.
    std::ofstream(gScratchFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    sndPlaySound(gScratchFile.c_str(), SND_SYNC);
    requirePlayed(decoded ? gScratchFile.c_str() : "default");
  }
}

}  // namespace fuzz_wave
