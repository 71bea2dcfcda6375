// sounds.cpp -- the game's short sound effects and the WAV writer
#include "tools/mediagen/audio.h"
#include "tools/mediagen/det_math.h"
#include "tools/mediagen/media_catalog.h"

#include <cmath>

namespace mediagen {

namespace {

constexpr double kRate = kSampleRate;
constexpr double kEdgeFade = 0.004;  // seconds faded in and out at each end, so no effect clicks

// One-pole low-pass filter; `cutoff` in hertz.
class LowPass {
 public:
  explicit LowPass(double cutoff) : k_(1.0 - Exp(-kTwoPi * cutoff / kRate)) {}
  double operator()(double x) { return y_ += (x - y_) * k_; }

 private:
  double k_;
  double y_ = 0.0;
};

// A sine whose frequency may change every sample; the phase is carried so sweeps stay smooth.
class SweptSine {
 public:
  double operator()(double hertz) {
    const double v = Sin(phase_);
    phase_ += kTwoPi * hertz / kRate;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    return v;
  }

 private:
  double phase_ = 0.0;
};

std::vector<float> Shoot(int n) {
  // A soft "thoomp" falling in pitch, with a breath of noise: the ball leaving the tube.
  std::vector<float> out(static_cast<std::size_t>(n));
  SweptSine tone;
  LowPass air(2500.0);
  Random rng(11);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double f = 140.0 + 420.0 * Exp(-t * 14.0);
    const double body = tone(f) * Exp(-t * 11.0);
    const double whoosh = air(rng.Signed()) * SmoothStep(0.0, 0.03, t) * Exp(-t * 9.0);
    out[static_cast<std::size_t>(i)] = static_cast<float>(body * 0.6 + whoosh * 0.9);
  }
  return out;
}

std::vector<float> Hit(int n) {
  // Two quick glassy partials: it plays at every ball contact, so it is short and quiet.
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double v = Sin(kTwoPi * 1760.0 * t) * 0.6 + Sin(kTwoPi * 2637.0 * t) * 0.4;
    out[static_cast<std::size_t>(i)] = static_cast<float>(v * Exp(-t * 70.0) * 0.28);
  }
  return out;
}

double Bell(double t, double hertz) {
  if (t < 0.0) return 0.0;
  const double attack = SmoothStep(0.0, 0.004, t);
  return attack * Exp(-t * 5.5) *
         (Sin(kTwoPi * hertz * t) * 0.7 + Sin(kTwoPi * hertz * 2.0 * t) * 0.2 * Exp(-t * 6.0) +
          Sin(kTwoPi * hertz * 3.01 * t) * 0.1 * Exp(-t * 10.0));
}

std::vector<float> Clear(int n) {
  // A rising major arpeggio of bells: a group of balls is gone.
  static constexpr double kNotes[] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    double v = 0.0;
    for (int k = 0; k < 4; ++k) v += Bell(t - k * 0.06, kNotes[k]) * (0.8 + 0.1 * k);
    out[static_cast<std::size_t>(i)] = static_cast<float>(v * 0.45);
  }
  return out;
}

std::vector<float> Bomb(int n) {
  // A deep boom with rumbling, crackling noise.
  std::vector<float> out(static_cast<std::size_t>(n));
  SweptSine boom;
  LowPass rumble(400.0);
  LowPass rumble2(400.0);
  LowPass crackleTone(3000.0);
  Random rng(23);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double f = 32.0 + 80.0 * Exp(-t * 9.0);
    const double low = boom(f) * Exp(-t * 3.2);
    const double noise = rumble2(rumble(rng.Signed())) * 3.2 * Exp(-t * 3.0);
    const double crack = rng.Uniform() < 0.004 * Exp(-t * 4.0) ? rng.Signed() : 0.0;
    const double v = low * 0.75 + noise * 0.7 + crackleTone(crack) * 3.0 + rng.Signed() * 0.25 * Exp(-t * 30.0);
    out[static_cast<std::size_t>(i)] = static_cast<float>(Tanh(v * 1.2) * 0.85);
  }
  return out;
}

std::vector<float> Wild(int n) {
  // A shimmering upward glide of a bright chord with sparkles: a colour is swept away.
  static constexpr double kChord[] = {523.25, 659.25, 783.99, 1046.5};
  std::vector<float> out(static_cast<std::size_t>(n));
  SweptSine voices[4];
  Random rng(37);
  double sparkle = 0.0, sparkleF = 3000.0, sparkleAge = 1.0;
  SweptSine sparkleTone;
  const double length = n / kRate;
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double glide = Exp2(t / length * 1.0);  // up one octave over the sound
    const double vibrato = 1.0 + 0.006 * Sin(kTwoPi * 7.0 * t);
    double v = 0.0;
    for (int k = 0; k < 4; ++k) v += voices[k](kChord[k] * glide * vibrato) * 0.22;
    const double env = SmoothStep(0.0, 0.08, t) * (1.0 - SmoothStep(length * 0.45, length, t));
    if (rng.Uniform() < 0.0009) {
      sparkleF = 2500.0 + rng.Uniform() * 3500.0;
      sparkleAge = 0.0;
    }
    sparkleAge += 1.0 / kRate;
    sparkle = sparkleTone(sparkleF) * Exp(-sparkleAge * 40.0) * 0.35;
    out[static_cast<std::size_t>(i)] = static_cast<float>((v * env + sparkle * env) * 0.7);
  }
  return out;
}

void FadeEdges(std::vector<float>& samples) {
  const int fade = static_cast<int>(kEdgeFade * kRate);
  const int n = static_cast<int>(samples.size());
  for (int i = 0; i < fade && i < n; ++i) {
    const double g = static_cast<double>(i) / fade;
    samples[static_cast<std::size_t>(i)] =
        static_cast<float>(static_cast<double>(samples[static_cast<std::size_t>(i)]) * g);
    samples[static_cast<std::size_t>(n - 1 - i)] =
        static_cast<float>(static_cast<double>(samples[static_cast<std::size_t>(n - 1 - i)]) * g);
  }
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<float> SynthesiseEffect(Effect effect) {
  const int n = SoundSamples(kSounds[static_cast<std::size_t>(effect)].seconds);
  std::vector<float> samples;
  switch (effect) {
    case Effect::Shoot:
      samples = Shoot(n);
      break;
    case Effect::Hit:
      samples = Hit(n);
      break;
    case Effect::Clear:
      samples = Clear(n);
      break;
    case Effect::Bomb:
      samples = Bomb(n);
      break;
    case Effect::Wild:
      samples = Wild(n);
      break;
  }
  FadeEdges(samples);
  return samples;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  const auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  PutLittle(out, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLittle(out, 16, 4);                                          // format chunk size
  PutLittle(out, 1, 2);                                           // PCM
  PutLittle(out, 1, 2);                                           // mono
  PutLittle(out, static_cast<std::uint32_t>(sampleRate), 4);      // samples per second
  PutLittle(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);  // bytes per second
  PutLittle(out, 2, 2);                                           // bytes per sample frame
  PutLittle(out, 16, 2);                                          // bits per sample
  tag("data");
  PutLittle(out, dataBytes, 4);
  for (float s : samples) {
    const double v = std::floor(Clamp(s, -1.0, 1.0) * 32767.0 + 0.5);
    PutLittle(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFFFFu, 2);
  }
  return out;
}

}  // namespace mediagen
