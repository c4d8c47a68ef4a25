// The platform's default sound, played when a requested sound cannot be: a short
// two-tone "ding-dong" (E6 then C6, 0.3 s at 22050 Hz), synthesized once on first use.
#include <algorithm>
#include <cmath>

#include "platform/sound/wave_decoder.h"

namespace platform {
namespace {

constexpr int kRate = 22050;
constexpr double kLengthSec = 0.3;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPeak = 0.5 * 32767;  // -6 dBFS: a hint, not a chime

struct Tone {
  double frequency;
  double startSec;
};

// Each tone starts with a 3 ms rise and dies away exponentially; the whole sound fades
// over its last 20 ms so it never ends on a click.
double toneAt(const Tone& tone, double t) {
  const double local = t - tone.startSec;
  if (local < 0) return 0;
  const double attack = std::min(1.0, local / 0.003);
  return attack * std::exp(-local / 0.07) * std::sin(kTwoPi * tone.frequency * local);
}

PcmSound synthesize() {
  static constexpr Tone kTones[] = {{1318.5, 0.0}, {1046.5, 0.13}};
  PcmSound sound;
  sound.rate = kRate;
  sound.channels = 1;
  const int frames = static_cast<int>(kRate * kLengthSec);
  sound.samples.resize(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double sum = 0;
    for (const Tone& tone : kTones) sum += toneAt(tone, t);
    const double tail = std::min(1.0, (kLengthSec - t) / 0.02);
    sound.samples[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(std::clamp(sum * tail, -1.0, 1.0) * kPeak));
  }
  return sound;
}

}  // namespace

const PcmSound& defaultSound() {
  static const PcmSound sound = synthesize();
  return sound;
}

}  // namespace platform
