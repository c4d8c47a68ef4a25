// Sound with libsndfile and libasound unusable: ctest puts stand-ins that export no
// function first on the library path. Decoding fails as for an unplayable file (the
// default sound is played instead), playing fails (the bell rings instead), and each
// library is named on stderr once, with the package to install, however many sounds
// are asked for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/sound/audio_output.h"
#include "platform/sound/play_or_bell.h"
#include "platform/sound/recording_backend.h"
#include "platform/sound/wave_decoder.h"
#include "platform/win16.h"
#include "resources/sounds.h"
#include "stderr_capture.h"

namespace {

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(MissingLibraries, SoundsFallBackAndEachLibraryIsNamedOnce) {
  ASSERT_NE(std::getenv("LD_LIBRARY_PATH"), nullptr)
      << "run through ctest: it puts the stand-ins on the library path";
  char path[] = "/tmp/horlogix-lazy-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(resources::kSoundBang),
             static_cast<std::streamsize>(resources::kSoundBangSize));

  sound_test::RecordingBackend& backend = sound_test::installRecordingBackend();
  const std::string errors = stderrOf([&] {
    for (int round = 0; round < 3; ++round) {
      EXPECT_FALSE(platform::decodeSoundImage(resources::kSoundBang, resources::kSoundBangSize));
      EXPECT_FALSE(platform::decodeSoundFile(path));
      EXPECT_EQ(sndPlaySound(reinterpret_cast<LPCSTR>(resources::kSoundBang), SND_MEMORY), FALSE);
      EXPECT_FALSE(platform::playOnDefaultDevice(platform::defaultSound()));
      EXPECT_FALSE(platform::playOrBell(backend, platform::defaultSound()));
    }
  });
  unlink(path);

  // The undecodable sound was replaced by the default one, every time.
  EXPECT_EQ(backend.labels(), (std::vector<std::string>{"default", "default", "default"}));
  EXPECT_EQ(backend.bells, 3);
  EXPECT_EQ(countOf(errors, "\n"), 2) << errors;
  EXPECT_EQ(countOf(errors, "libsndfile.so.1"), 1) << errors;
  EXPECT_EQ(countOf(errors, "sounds play as the default tone"), 1) << errors;
  EXPECT_EQ(countOf(errors, "(install libsndfile1)"), 1) << errors;
  EXPECT_EQ(countOf(errors, "libasound.so.2"), 1) << errors;
  EXPECT_EQ(countOf(errors, "sounds play as the bell"), 1) << errors;
  EXPECT_EQ(countOf(errors, "(install libasound2)"), 1) << errors;
}

}  // namespace
