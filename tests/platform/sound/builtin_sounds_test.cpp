// The built-in chimes are complete RIFF WAVE images with fixed properties: their header
// fields byte for byte, what a standard reader makes of them, and sane levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/sound/wave_decoder.h"
#include "resources/sounds.h"

namespace {

struct BuiltinSound {
  const char* name;
  const std::uint8_t* image;
  std::size_t size;
  std::uint32_t rate;
  std::uint32_t dataBytes;
};

const BuiltinSound kSounds[] = {
    {"BANG", resources::kSoundBang, resources::kSoundBangSize, 22050, 39059},
    {"ALARM", resources::kSoundAlarm, resources::kSoundAlarmSize, 11025, 16621},
};

std::uint32_t le(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

std::string tagAt(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

class BuiltinSoundTest : public testing::TestWithParam<BuiltinSound> {};

TEST_P(BuiltinSoundTest, HeaderIsPcmMono8BitWithExactSizes) {
  const BuiltinSound& s = GetParam();
  const std::uint32_t pad = s.dataBytes & 1u;
  ASSERT_EQ(s.size, 44 + s.dataBytes + pad);
  const std::uint8_t* p = s.image;
  EXPECT_EQ(tagAt(p), "RIFF");
  EXPECT_EQ(le(p + 4, 4), s.size - 8);  // counts the pad byte of the odd data chunk
  EXPECT_EQ(tagAt(p + 8), "WAVE");
  EXPECT_EQ(tagAt(p + 12), "fmt ");
  EXPECT_EQ(le(p + 16, 4), 16u);
  EXPECT_EQ(le(p + 20, 2), 1u);        // PCM
  EXPECT_EQ(le(p + 22, 2), 1u);        // mono
  EXPECT_EQ(le(p + 24, 4), s.rate);
  EXPECT_EQ(le(p + 28, 4), s.rate);    // bytes per second
  EXPECT_EQ(le(p + 32, 2), 1u);        // block align
  EXPECT_EQ(le(p + 34, 2), 8u);        // bits per sample
  EXPECT_EQ(tagAt(p + 36), "data");
  EXPECT_EQ(le(p + 40, 4), s.dataBytes);
}

TEST_P(BuiltinSoundTest, DecodesToEveryDataByteAsOneFrame) {
  const BuiltinSound& s = GetParam();
  const auto sound = platform::decodeSoundImage(s.image, s.size);
  ASSERT_TRUE(sound.has_value());
  EXPECT_EQ(sound->rate, static_cast<int>(s.rate));
  EXPECT_EQ(sound->channels, 1);
  EXPECT_EQ(sound->frames(), s.dataBytes);
  // 8-bit unsigned u becomes (u - 128) * 256: the decoder must not reinterpret the bytes.
  const std::uint8_t* data = s.image + 44;
  for (std::size_t i = 0; i < sound->frames(); i += 997) {
    ASSERT_EQ(sound->samples[i], (data[i] - 128) * 256) << "sample " << i;
  }
}

// A chime, not a tone and not noise: loud enough, never clipped, starting and ending in
// silence so no play clicks, and moving (a plain sine would have one constant envelope).
TEST_P(BuiltinSoundTest, LevelsAreSane) {
  const BuiltinSound& s = GetParam();
  const std::uint8_t* data = s.image + 44;
  int peak = 0;
  for (std::uint32_t i = 0; i < s.dataBytes; ++i) peak = std::max(peak, std::abs(data[i] - 128));
  const double peakDbfs = 20 * std::log10(peak / 128.0);
  EXPECT_GT(peakDbfs, -4.0);
  EXPECT_LT(peakDbfs, -2.0);
  EXPECT_EQ(std::count(data, data + s.dataBytes, 0), 0);
  EXPECT_EQ(std::count(data, data + s.dataBytes, 255), 0);
  EXPECT_LE(std::abs(data[0] - 128), 2);
  EXPECT_LE(std::abs(data[s.dataBytes - 1] - 128), 2);

  // Peaks over windows of a fortieth of the sound, leaving out the attack and the final
  // fade: a struck or rung bell swells and dies away within the sound.
  constexpr std::uint32_t kWindows = 40;
  const std::uint32_t window = s.dataBytes / kWindows;
  int loudest = 0, quietest = 255;
  for (std::uint32_t w = 1; w < kWindows - 4; ++w) {
    int windowPeak = 0;
    for (std::uint32_t i = w * window; i < (w + 1) * window; ++i) {
      windowPeak = std::max(windowPeak, std::abs(data[i] - 128));
    }
    loudest = std::max(loudest, windowPeak);
    quietest = std::min(quietest, windowPeak);
  }
  EXPECT_GT(loudest, 2 * quietest);
}

INSTANTIATE_TEST_SUITE_P(BothChimes, BuiltinSoundTest, testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
