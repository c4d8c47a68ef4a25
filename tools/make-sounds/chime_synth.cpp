#include "chime_synth.h"

#include <algorithm>
#include <cmath>

namespace make_sounds {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Partial {
  double ratio;      // frequency relative to the bell's base
  double amplitude;  // at the strike
  double decaySec;   // time constant of the exponential decay
};

// A raised-cosine ramp from 0 to 1 over `length` seconds, so no edge clicks.
double ramp(double t, double length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  return 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * t / length);
}

// Fades the last `length` seconds to silence so the sound ends without a click.
void fadeOutTail(std::vector<double>& signal, int rate, double length) {
  const double total = static_cast<double>(signal.size()) / rate;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double left = total - static_cast<double>(i) / rate;
    signal[i] *= ramp(left, length);
  }
}

}  // namespace

std::vector<double> bellStrike(int rate, int samples) {
  // Base 440 Hz puts the nominal (the pitch one hears) at 880 Hz; the small detuned
  // twins make the slow beating a real bell has.
  constexpr double kBase = 440.0;
  static constexpr Partial kPartials[] = {
      {0.500, 0.30, 1.60}, {0.503, 0.10, 1.50},  // hum and its beating twin
      {1.000, 0.45, 1.10},                        // prime
      {1.183, 0.35, 0.90},                        // minor third
      {1.506, 0.22, 0.70},                        // fifth
      {2.000, 0.80, 0.85}, {2.004, 0.20, 0.80},  // nominal
      {2.514, 0.25, 0.40},                        // upper third
      {2.662, 0.18, 0.35},                        // upper fourth
      {3.011, 0.15, 0.28},                        // upper octave fifth
      {4.166, 0.10, 0.18},                        // double octave
  };
  static constexpr Partial kStrike[] = {
      {5.433, 0.30, 0.012},  // the clapper's metallic tick, gone in a few milliseconds
      {6.796, 0.20, 0.008},
  };

  std::vector<double> out(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / rate;
    double sum = 0;
    for (const Partial& p : kPartials) {
      sum += p.amplitude * std::exp(-t / p.decaySec) * std::sin(kTwoPi * kBase * p.ratio * t);
    }
    for (const Partial& p : kStrike) {
      sum += p.amplitude * std::exp(-t / p.decaySec) * std::sin(kTwoPi * kBase * p.ratio * t);
    }
    out[static_cast<std::size_t>(i)] = sum * ramp(t, 0.004);
  }
  fadeOutTail(out, rate, 0.12);
  return out;
}

std::vector<double> alarmRing(int rate, int samples) {
  // Two small bells a major third apart; partials stay well below half the rate.
  static constexpr double kBellBase[2] = {1480.0, 1174.7};
  static constexpr Partial kModes[] = {
      {1.000, 1.00, 0.090},
      {2.318, 0.35, 0.050},
      {3.102, 0.18, 0.030},
  };
  constexpr int kModeCount = 3;
  constexpr double kBlowsPerSec = 26.0;  // the hammer alternates: 13 blows per bell
  constexpr double kBurstOn1 = 0.0, kBurstOff1 = 0.66;
  constexpr double kBurstOn2 = 0.80, kBurstOff2 = 1.40;

  // Each blow adds to a mode's target strength, which then decays; the heard strength
  // follows the target within about a millisecond, which softens each blow.
  double target[2][kModeCount] = {};
  double heard[2][kModeCount] = {};
  const double follow = 1.0 - std::exp(-1.0 / (0.001 * rate));

  std::vector<double> out(static_cast<std::size_t>(samples));
  long lastBlow = -1;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / rate;
    const bool ringing = (t >= kBurstOn1 && t < kBurstOff1) || (t >= kBurstOn2 && t < kBurstOff2);
    const long blow = static_cast<long>(std::floor(t * kBlowsPerSec));
    if (blow != lastBlow) {
      lastBlow = blow;
      if (ringing) {
        const int bell = static_cast<int>(blow % 2);
        for (int m = 0; m < kModeCount; ++m) target[bell][m] += kModes[m].amplitude;
      }
    }
    double sum = 0;
    for (int b = 0; b < 2; ++b) {
      for (int m = 0; m < kModeCount; ++m) {
        heard[b][m] += follow * (target[b][m] - heard[b][m]);
        sum += heard[b][m] * std::sin(kTwoPi * kBellBase[b] * kModes[m].ratio * t);
        target[b][m] *= std::exp(-1.0 / (kModes[m].decaySec * rate));
      }
    }
    const double tremolo = 1.0 - 0.2 * (0.5 + 0.5 * std::cos(kTwoPi * 7.0 * t));
    out[static_cast<std::size_t>(i)] = sum * tremolo * ramp(t, 0.003);
  }
  fadeOutTail(out, rate, 0.08);
  return out;
}

std::vector<std::uint8_t> toUnsigned8(const std::vector<double>& signal, double peakDbfs) {
  double peak = 0;
  for (double x : signal) peak = std::max(peak, std::fabs(x));
  const double gain = peak > 0 ? std::pow(10.0, peakDbfs / 20.0) / peak : 0;
  std::vector<std::uint8_t> out(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const long q = std::lround(128.0 + signal[i] * gain * 128.0);
    out[i] = static_cast<std::uint8_t>(std::clamp(q, 0L, 255L));
  }
  return out;
}

}  // namespace make_sounds
