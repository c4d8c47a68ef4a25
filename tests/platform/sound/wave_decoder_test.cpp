// Decoding: every PCM layout libsndfile writes comes back with its rate, channels and
// frames, and bad input of every kind is refused without a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "platform/sound/sound_files.h"
#include "platform/sound/wave_decoder.h"

namespace {

using sound_test::TempDir;
using sound_test::WaveFields;

struct Layout {
  const char* name;
  int format;
  int rate;
  int channels;
};

const Layout kLayouts[] = {
    {"wav_u8_mono_11025", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1},
    {"wav_s16_mono_8000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1},
    {"wav_s16_stereo_44100", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
    {"wav_s24_stereo_48000", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
    {"wav_s24_mono_22050", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1},
    {"wav_s32_stereo_96000", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 2},
    {"wav_float_mono_32000", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 1},
    {"aiff_s16_stereo_22050", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 2},
    {"flac_s16_mono_44100", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1},
    {"ogg_vorbis_stereo_44100", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
};

class DecodeLayoutTest : public testing::TestWithParam<Layout> {};

// A file of 0.25 s decodes to exactly its frames, at full scale: the 0.5 sine must peak
// near 16384 whatever the sample width (a float file read unscaled would give 0 or 1).
TEST_P(DecodeLayoutTest, FileAndImageGiveTheSameSound) {
  const Layout& layout = GetParam();
  TempDir dir;
  const std::string path = dir.file("tone");
  const int frames = layout.rate / 4;
  ASSERT_TRUE(sound_test::writeToneFile(path, layout.format, layout.rate, layout.channels, frames));

  const auto fromFile = platform::decodeSoundFile(path);
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->rate, layout.rate);
  EXPECT_EQ(fromFile->channels, layout.channels);
  EXPECT_EQ(fromFile->frames(), static_cast<std::size_t>(frames));
  int peak = 0;
  for (std::int16_t s : fromFile->samples) peak = std::max(peak, std::abs(int{s}));
  EXPECT_NEAR(peak, 16384, 600);

  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto fromImage = platform::decodeSoundImage(bytes.data(), bytes.size());
  ASSERT_TRUE(fromImage.has_value());
  EXPECT_EQ(fromImage->samples, fromFile->samples);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DecodeLayoutTest, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Integer samples are not rescaled on the way through: 16-bit values come back as
// they were written, the extremes included.
TEST(DecodeExactness, SixteenBitSamplesComeBackUnchanged) {
  TempDir dir;
  const std::vector<std::int16_t> written = {0, 1, -1, 12345, -12345, 32767, -32768, 256};
  SF_INFO info{.frames = 0, .samplerate = 8000, .channels = 2,
               .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, .sections = 0, .seekable = 0};
  SNDFILE* file = sf_open(dir.file("exact.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_short(file, written.data(), 4);
  sf_close(file);
  const auto sound = platform::decodeSoundFile(dir.file("exact.wav"));
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->samples, written);
}

// Headers that lie or make no sense. Images the decoder cannot trust give nullopt; an
// image whose data chunk claims more than there is gives what is really there.
TEST(DecodeBadImage, RefusedWithoutCrash) {
  struct Case {
    const char* what;
    WaveFields fields;
  };
  const Case kRefused[] = {
      {"zero channels", {.channels = 0}},
      {"too many channels", {.channels = 200}},
      {"zero rate", {.rate = 0}},
      {"huge rate", {.rate = 4000000000u}},
      {"rate below any device", {.rate = 10}},
      {"unknown format tag", {.format = 0x7777}},
      {"zero bits", {.bits = 0}},
      {"no data", {.dataBytes = 0}},
  };
  for (const Case& c : kRefused) {
    const auto image = sound_test::waveImage(c.fields);
    EXPECT_FALSE(platform::decodeSoundImage(image.data(), image.size())) << c.what;
  }

  const auto good = sound_test::waveImage({});
  for (std::size_t cut : {0, 4, 11, 12, 20, 36, 43}) {
    EXPECT_FALSE(platform::decodeSoundImage(good.data(), cut)) << "cut at " << cut;
  }
  EXPECT_FALSE(platform::decodeSoundImage(nullptr, 100));
  const std::string text = "this is not a sound at all, just some words in a file";
  EXPECT_FALSE(platform::decodeSoundImage(text.data(), text.size()));
}

TEST(DecodeBadImage, LyingDataSizeGivesOnlyTheBytesPresent) {
  for (std::uint32_t claimed : {201u, 100000u, 0xFFFFFFF0u}) {
    const auto image = sound_test::waveImage({.dataSizeField = claimed, .dataBytes = 200});
    const auto sound = platform::decodeSoundImage(image.data(), image.size());
    ASSERT_TRUE(sound.has_value()) << claimed;
    EXPECT_EQ(sound->frames(), 100u) << claimed;  // 200 bytes of 16-bit mono
  }
}

// A sound is heard for its first ten seconds at most: a longer file is cut there, not
// refused, and one of exactly ten seconds or less is whole.
TEST(DecodeLimits, OnlyTheFirstTenSecondsAreDecoded) {
  TempDir dir;
  const int rate = 1000;  // the lowest accepted rate keeps the files small
  const struct {
    const char* name;
    int frames;
    std::size_t decoded;
  } cases[] = {
      {"short.wav", 3 * rate, 3u * rate},
      {"ten.wav", 10 * rate, 10u * rate},
      {"over.wav", 10 * rate + 1, 10u * rate},
      {"ten-minutes.wav", 600 * rate, 10u * rate},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sound_test::writeToneFile(dir.file(c.name), SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                                          rate, 1, c.frames));
    const auto sound = platform::decodeSoundFile(dir.file(c.name));
    ASSERT_TRUE(sound.has_value()) << c.name;
    EXPECT_EQ(sound->frames(), c.decoded) << c.name;
  }
}

TEST(DecodeFile, OnlyReadableRegularSoundFiles) {
  TempDir dir;
  sound_test::writeBytes(dir.file("garbage.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});
  sound_test::writeBytes(dir.file("empty.wav"), {});
  ASSERT_EQ(mkfifo(dir.file("fifo.wav").c_str(), 0600), 0);
  for (const std::string& path :
       {dir.file("missing.wav"), dir.file("garbage.wav"), dir.file("empty.wav"),
        dir.file("fifo.wav"), dir.file(""), std::string("/dev/zero"), std::string()}) {
    EXPECT_FALSE(platform::decodeSoundFile(path)) << path;
  }
}

TEST(DefaultSound, IsAShortAudibleTone) {
  const platform::PcmSound& sound = platform::defaultSound();
  EXPECT_EQ(&sound, &platform::defaultSound());  // synthesized once
  EXPECT_EQ(sound.channels, 1);
  EXPECT_GE(sound.rate, 8000);
  EXPECT_GE(sound.lengthMs(), 150);
  EXPECT_LE(sound.lengthMs(), 500);
  int peak = 0;
  for (std::int16_t s : sound.samples) peak = std::max(peak, std::abs(int{s}));
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 32767);
  EXPECT_LE(std::abs(int{sound.samples.back()}), 200);
}

}  // namespace
