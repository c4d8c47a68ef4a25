// The two built-in sounds, complete RIFF WAVE images synthesized at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace resources {
extern const std::uint8_t kSoundBang[];
extern const std::size_t kSoundBangSize;
extern const std::uint8_t kSoundAlarm[];
extern const std::size_t kSoundAlarmSize;
}  // namespace resources
