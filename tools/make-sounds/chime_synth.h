// The two built-in chimes, synthesized from a few lines of physics rather than stored
// recordings, so that the build can regenerate them byte for byte.
//
// Both are sums of decaying sinusoids (a struck bell is a set of inharmonic modes, each
// dying away at its own rate); the result is normalized to a fixed peak and quantized
// to 8-bit unsigned PCM. Everything is deterministic: no noise, no random seed.
#pragma once

#include <cstdint>
#include <vector>

namespace make_sounds {

// One strike of a church-like bell: hum, prime, minor third, fifth and nominal partials
// with slow decays, a short bright strike transient and a soft attack.
std::vector<double> bellStrike(int rate, int samples);
// An alarm clock ringing: a hammer alternating fast between two small bells, rung in
// two bursts with a slight tremolo.
std::vector<double> alarmRing(int rate, int samples);
// Scales to the given peak level (dBFS, below 0) and quantizes to unsigned 8-bit
// samples, 128 being silence.
std::vector<std::uint8_t> toUnsigned8(const std::vector<double>& signal, double peakDbfs);

}  // namespace make_sounds
