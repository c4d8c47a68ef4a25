// Writes a small playable PCM WAVE file of a given length (a soft tone), for scenarios
// that need a user's sound file.
#pragma once

#include <string>

namespace sim {

bool writeWaveFile(const std::string& path, double seconds);

}  // namespace sim
