// Decoding of sound files and in-memory WAVE images into PcmSound, with libsndfile.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/sound/pcm_sound.h"

namespace platform {

// A sound is decoded, and played, for its first this many seconds at most.
constexpr int kMaxPlaySeconds = 10;

std::optional<PcmSound> decodeSoundImage(const void* data, std::size_t size);
std::optional<PcmSound> decodeSoundFile(const std::string& path);
// The platform's default sound: a short built-in tone.
const PcmSound& defaultSound();

}  // namespace platform
