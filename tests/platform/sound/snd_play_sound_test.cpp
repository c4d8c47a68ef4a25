// sndPlaySound as the chimes use it: what reaches the backend (under which label) for
// files, memory images and the built-in resources, and when the default sound stands in.
#include <gtest/gtest.h>

#include "platform/sound/recording_backend.h"
#include "platform/sound/sound_files.h"
#include "platform/sound/wave_decoder.h"
#include "platform/win16.h"
#include "resources/program_resources.h"
#include "resources/sounds.h"

namespace {

using sound_test::PlayedSound;
using Labels = std::vector<std::string>;

class SndPlaySoundTest : public testing::Test {
 protected:
  void SetUp() override { RegisterProgramResources(); }

  sound_test::RecordingBackend& backend_ = sound_test::installRecordingBackend();
  sound_test::TempDir dir_;
};

TEST_F(SndPlaySoundTest, FilePlaysUnderItsPath) {
  const std::string path = dir_.file("chime.wav");
  ASSERT_TRUE(sound_test::writeToneFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 2, 8000));
  EXPECT_EQ(sndPlaySound(path.c_str(), SND_SYNC), TRUE);
  EXPECT_EQ(sndPlaySound(path.c_str(), SND_ASYNC), TRUE);  // played to its end as well
  ASSERT_EQ(backend_.labels(), (Labels{path, path}));
  EXPECT_EQ(backend_.played[0].frames, 8000u);
  EXPECT_EQ(backend_.played[0].channels, 2);
  EXPECT_EQ(backend_.played[0].rate, 16000);
}

// A file that cannot be played gives the default sound in its place (result FALSE), or
// nothing with SND_NODEFAULT.
TEST_F(SndPlaySoundTest, UnplayableFileFallsBackToTheDefaultSound) {
  sound_test::writeBytes(dir_.file("garbage.wav"), {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0, 0, 'W'});
  const std::string paths[] = {dir_.file("missing.wav"), dir_.file("garbage.wav"), dir_.file(""),
                               ""};
  for (const std::string& path : paths) {
    EXPECT_EQ(sndPlaySound(path.c_str(), SND_SYNC), FALSE) << path;
    EXPECT_EQ(sndPlaySound(path.c_str(), SND_NODEFAULT), FALSE) << path;
  }
  ASSERT_EQ(backend_.labels(), Labels(4, "default"));
  EXPECT_EQ(backend_.played[0].frames, platform::defaultSound().frames());
}

TEST_F(SndPlaySoundTest, StopRequestSucceedsSilently) {
  EXPECT_EQ(sndPlaySound(nullptr, SND_NODEFAULT), TRUE);
  EXPECT_EQ(sndPlaySound(nullptr, SND_SYNC), TRUE);
  EXPECT_TRUE(backend_.played.empty());
}

TEST_F(SndPlaySoundTest, BuiltinImagePlaysUnderItsResourceName) {
  EXPECT_EQ(sndPlaySound(reinterpret_cast<LPCSTR>(resources::kSoundBang), SND_MEMORY), TRUE);
  EXPECT_EQ(sndPlaySound(reinterpret_cast<LPCSTR>(resources::kSoundAlarm), SND_MEMORY), TRUE);
  ASSERT_EQ(backend_.labels(), (Labels{"BANG", "ALARM"}));
  EXPECT_EQ(backend_.played[0].frames, 39059u);
  EXPECT_EQ(backend_.played[1].frames, 16621u);
}

// An image the resource table does not know is as long as its RIFF header says; a
// header whose size overstates the buffer is not read here (the caller owns the bytes),
// but one that understates it plays only the part it covers.
TEST_F(SndPlaySoundTest, ForeignImageIsSizedByItsRiffHeader) {
  std::vector<std::uint8_t> image = sound_test::waveImage({.dataBytes = 400});
  image.resize(image.size() + 1000, 0x55);  // bytes after the image are not part of it
  EXPECT_EQ(sndPlaySound(reinterpret_cast<LPCSTR>(image.data()), SND_MEMORY), TRUE);
  ASSERT_EQ(backend_.labels(), (Labels{"memory"}));
  EXPECT_EQ(backend_.played[0].frames, 200u);
}

TEST_F(SndPlaySoundTest, UnplayableImageFallsBackToTheDefaultSound) {
  const std::vector<std::uint8_t> notRiff(64, 'x');
  const auto zeroChannels = sound_test::waveImage({.channels = 0});
  for (const void* image : {static_cast<const void*>(notRiff.data()),
                            static_cast<const void*>(zeroChannels.data()),
                            static_cast<const void*>(nullptr)}) {
    EXPECT_EQ(sndPlaySound(static_cast<LPCSTR>(image), SND_MEMORY), FALSE);
    EXPECT_EQ(sndPlaySound(static_cast<LPCSTR>(image), SND_MEMORY | SND_NODEFAULT), FALSE);
  }
  EXPECT_EQ(backend_.labels(), Labels(3, "default"));
}

TEST_F(SndPlaySoundTest, NoOutputDeviceGivesFalse) {
  backend_.outputWorks = false;
  EXPECT_EQ(sndPlaySound(reinterpret_cast<LPCSTR>(resources::kSoundBang), SND_MEMORY), FALSE);
  EXPECT_EQ(backend_.labels(), (Labels{"BANG"}));
}

}  // namespace
