// A decoded sound: interleaved signed 16-bit samples at a rate, ready for output.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct PcmSound {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  // Length in milliseconds, rounded up so a play never takes less than its sound.
  std::int64_t lengthMs() const {
    if (rate <= 0) return 0;
    return static_cast<std::int64_t>((frames() * 1000 + static_cast<std::size_t>(rate) - 1) /
                                     static_cast<std::size_t>(rate));
  }
};

}  // namespace platform
