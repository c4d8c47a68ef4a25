// A complete RIFF WAVE file image of 8-bit unsigned mono PCM, laid out exactly as it
// would lie on disk: "RIFF" header, "WAVE", a 16-byte "fmt " chunk, the "data" chunk.
#pragma once

#include <cstdint>
#include <vector>

namespace make_sounds {

// An odd-sized data chunk is followed by the RIFF pad byte, which the "RIFF" size counts
// and the "data" size does not, as every chunk reader expects.
std::vector<std::uint8_t> riffWaveImage8BitMono(int rate, const std::vector<std::uint8_t>& data);

}  // namespace make_sounds
