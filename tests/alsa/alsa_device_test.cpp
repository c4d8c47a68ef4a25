// Playback through the real ALSA library. Run by ctest with a configuration that makes
// "default" either a file device (FileDevice.*: what reaches the device must be the
// decoded samples, byte for byte) or a device that cannot be opened (NoDevice.*: a quiet,
// prompt failure, and the bell in the sound's place).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/sound/audio_output.h"
#include "platform/sound/play_or_bell.h"
#include "platform/sound/recording_backend.h"
#include "platform/sound/wave_decoder.h"
#include "resources/sounds.h"
#include "stderr_capture.h"

namespace {

platform::PcmSound stereoSweep() {
  platform::PcmSound sound;
  sound.rate = 44100;
  sound.channels = 2;
  for (int i = 0; i < 20000; ++i) {
    sound.samples.push_back(static_cast<std::int16_t>(20000 * std::sin(i * 0.01 * (1 + i / 20000.0))));
    sound.samples.push_back(static_cast<std::int16_t>(-i));
  }
  return sound;
}

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileDevice, WritesExactlyTheDecodedSamples) {
  const char* output = std::getenv("HORLOGIX_ALSA_OUTPUT");
  ASSERT_NE(output, nullptr) << "run through ctest: it sets up the file device";
  const platform::PcmSound sounds[] = {
      *platform::decodeSoundImage(resources::kSoundBang, resources::kSoundBangSize),
      *platform::decodeSoundImage(resources::kSoundAlarm, resources::kSoundAlarmSize),
      stereoSweep(),
  };
  for (const platform::PcmSound& sound : sounds) {
    std::remove(output);
    std::string errors;
    bool played = false;
    errors = stderrOf([&] { played = platform::playOnDefaultDevice(sound); });
    ASSERT_TRUE(played) << sound.rate << " Hz";
    EXPECT_EQ(errors, "");
    const std::vector<char> bytes = readFile(output);
    ASSERT_EQ(bytes.size(), sound.samples.size() * sizeof(std::int16_t)) << sound.rate << " Hz";
    EXPECT_EQ(std::memcmp(bytes.data(), sound.samples.data(), bytes.size()), 0) << sound.rate << " Hz";
  }
}

TEST(FileDevice, EmptySoundIsNotPlayed) {
  EXPECT_FALSE(platform::playOnDefaultDevice(platform::PcmSound{}));
}

TEST(NoDevice, FailsQuietlyAndPromptly) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool played = true;
    const auto start = std::chrono::steady_clock::now();
    const std::string errors =
        stderrOf([&] { played = platform::playOnDefaultDevice(platform::defaultSound()); });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(played);
    EXPECT_EQ(errors, "");
    // Reported, not asserted: the ctest timeout is the guard against a hang.
    std::printf("failed open took %.1f ms\n",
                std::chrono::duration<double, std::milli>(elapsed).count());
  }
}

TEST(NoDevice, DisplayPlayRingsTheBellInstead) {
  sound_test::RecordingBackend backend;
  EXPECT_FALSE(platform::playOrBell(backend, platform::defaultSound()));
  EXPECT_EQ(backend.bells, 1);
}

}  // namespace
