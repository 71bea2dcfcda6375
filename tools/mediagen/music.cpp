// music.cpp -- the two music loops: a small sequencer over a circular buffer, and the MP3 encoder
#include "tools/mediagen/audio.h"
#include "tools/mediagen/det_math.h"
#include "tools/mediagen/media_catalog.h"

#include <lame.h>

#include <cmath>

namespace mediagen {

namespace {

constexpr double kRate = kSampleRate;
constexpr double kPeak = 0.85;  // loudest sample after normalising

enum class Voice { Pad, Stab, Bell, Bass, Lead, Kick, Snare, Hat };

struct Note {
  double beat;      // start, in beats from the loop's start
  double beats;     // held length in beats
  int midi;         // pitch (unused by drums)
  double velocity;  // 0..1
  double pan;       // -1 left .. 1 right
  Voice voice;
};

double MidiHertz(int midi) { return 440.0 * Exp2((midi - 69) / 12.0); }

// One sample of a voice, t seconds after the note began, held for `hold` seconds.
double VoiceSample(Voice voice, double t, double hold, double hertz, Random& noise) {
  switch (voice) {
    case Voice::Pad:
    case Voice::Stab: {
      // Soft additive saw, two detuned copies; the pad swells and lingers, the stab is short.
      const bool pad = voice == Voice::Pad;
      const double env =
          SmoothStep(0.0, pad ? 0.45 : 0.01, t) * (t < hold ? 1.0 : TableExpNeg((t - hold) * (pad ? 4.0 : 12.0)));
      double v = 0.0;
      for (double detune : {1.003, 0.997}) {
        // Harmonics by the recurrence sin((h + 1) p) = 2 cos p sin(h p) - sin((h - 1) p).
        const double turns = hertz * detune * t;
        const double s1 = TableSin(turns), c1 = TableSin(turns + 0.25);
        double prev = 0.0, cur = s1;
        for (int h = 1; h <= 6; ++h) {
          v += cur / (h * h * 0.7 + 0.3);
          const double next = 2.0 * c1 * cur - prev;
          prev = cur;
          cur = next;
        }
      }
      return v * env * 0.18;
    }
    case Voice::Bell: {
      const double env = SmoothStep(0.0, 0.003, t) * TableExpNeg(t * 3.2);
      return env * (TableSin(hertz * t) * 0.75 + TableSin(hertz * 2.0 * t) * 0.18 * TableExpNeg(t * 4.0) +
                    TableSin(hertz * 4.02 * t) * 0.07 * TableExpNeg(t * 8.0));
    }
    case Voice::Bass: {
      const double env = SmoothStep(0.0, 0.006, t) *
                         (t < hold ? 0.55 + 0.45 * TableExpNeg(t * 8.0) : 0.55 * TableExpNeg((t - hold) * 30.0));
      return env * (TableSin(hertz * t) + TableSin(hertz * 2.0 * t) * 0.35 * TableExpNeg(t * 6.0) +
                    TableSin(hertz * 3.0 * t) * 0.15 * TableExpNeg(t * 10.0));
    }
    case Voice::Lead: {
      const double env = SmoothStep(0.0, 0.01, t) *
                         (t < hold ? 0.7 + 0.3 * TableExpNeg(t * 5.0) : 0.7 * TableExpNeg((t - hold) * 14.0));
      // Vibrato of 0.5 % at 5.5 Hz fading in: the phase is the integral of the wobbling frequency.
      const double ph = hertz * t - hertz * 0.005 / (kTwoPi * 5.5) * TableSin(5.5 * t + 0.25) * SmoothStep(0.1, 0.3, t);
      return env * (TableSin(ph) + TableSin(3.0 * ph) * 0.25 + TableSin(5.0 * ph) * 0.09) * 0.5;
    }
    case Voice::Kick: {
      // Pitch falls from 155 to 45 Hz; the phase is the sweep integrated: 45 t + 110 (1 - e^(-28 t)) / 28.
      const double phase = 45.0 * t + 110.0 * (1.0 - TableExpNeg(t * 28.0)) / 28.0;
      return TableSin(phase) * TableExpNeg(t * 9.0) * SmoothStep(0.0, 0.002, t);
    }
    case Voice::Snare:
      return (noise.Signed() * 0.6 * TableExpNeg(t * 22.0) + TableSin(185.0 * t) * 0.5 * TableExpNeg(t * 35.0)) *
             SmoothStep(0.0, 0.001, t);
    case Voice::Hat:
      return noise.Signed() * TableExpNeg(t * 90.0) * 0.35;
  }
  return 0.0;
}

// How long a voice keeps sounding after its held length, seconds.
double VoiceTail(Voice voice) {
  switch (voice) {
    case Voice::Pad:
      return 1.3;
    case Voice::Stab:
      return 0.45;
    case Voice::Bell:
      return 1.8;
    case Voice::Bass:
      return 0.25;
    case Voice::Lead:
      return 0.4;
    case Voice::Kick:
      return 0.6;
    case Voice::Snare:
      return 0.35;
    case Voice::Hat:
      return 0.08;
  }
  return 0.5;
}

// Renders the notes into a loop of `beats` beats; sound that runs past the end wraps to the start, so the
// loop's last sample leads straight into its first. `drive` above 0 rounds off the loudest peaks (the drums)
// so the whole mix can sit louder.
StereoLoop Render(const std::vector<Note>& notes, double tempo, int beats, double drive) {
  const double beatSeconds = 60.0 / tempo;
  const auto length = static_cast<std::size_t>(std::floor(beats * beatSeconds * kRate + 0.5));
  std::vector<double> left(length, 0.0), right(length, 0.0);
  Random noise(4242);
  for (const Note& note : notes) {
    const double hertz = MidiHertz(note.midi);
    const double hold = note.beats * beatSeconds;
    const auto start = static_cast<std::size_t>(std::floor(note.beat * beatSeconds * kRate + 0.5));
    const auto count = static_cast<std::size_t>((hold + VoiceTail(note.voice)) * kRate);
    const double gl = note.velocity * std::sqrt(0.5 * (1.0 - note.pan));
    const double gr = note.velocity * std::sqrt(0.5 * (1.0 + note.pan));
    for (std::size_t i = 0; i < count; ++i) {
      const double v = VoiceSample(note.voice, static_cast<double>(i) / kRate, hold, hertz, noise);
      const std::size_t at = (start + i) % length;
      left[at] += v * gl;
      right[at] += v * gr;
    }
  }
  double peak = 1e-9;
  for (std::size_t i = 0; i < length; ++i) peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
  const auto shape = [&](double x) { return drive > 0.0 ? Tanh(x / peak * drive) / Tanh(drive) : x / peak; };
  StereoLoop loop;
  loop.left.resize(length);
  loop.right.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    loop.left[i] = static_cast<float>(shape(left[i]) * kPeak);
    loop.right[i] = static_cast<float>(shape(right[i]) * kPeak);
  }
  return loop;
}

// Chord roots and qualities, one per bar: A minor, F, C, G and back.
struct Chord {
  int root;  // midi of the chord's root in the bass octave
  bool minor;
};
constexpr Chord kProgression[4] = {{45, true}, {41, false}, {48, false}, {43, false}};

std::vector<int> ChordTones(const Chord& c, int octaveShift) {
  const int third = c.minor ? 3 : 4;
  return {c.root + octaveShift, c.root + third + octaveShift, c.root + 7 + octaveShift};
}

}  // namespace

StereoLoop SynthesiseMenuLoop() {
  std::vector<Note> notes;
  const int bars = kMenuBeats / 4;
  // Slow, open arpeggio pattern over the bar (eighth notes), and a second, higher answer in bars 5..8.
  static constexpr int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& c = kProgression[bar % 4];
    const double b0 = bar * 4.0;
    for (int tone : ChordTones(c, 12)) notes.push_back({b0, 3.8, tone, 0.32, 0.0, Voice::Pad});
    notes.push_back({b0, 3.5, c.root - 12 + 12, 0.42, 0.0, Voice::Bass});
    const std::vector<int> arp = ChordTones(c, 24);
    for (int e = 0; e < 8; ++e) {
      const int idx = kArp[e];
      const int midi = idx < 3 ? arp[static_cast<std::size_t>(idx)] : arp[0] + 12;
      const double pan = (e % 2 == 0) ? -0.35 : 0.35;
      notes.push_back(
          {b0 + e * 0.5, 0.5, midi + (bar >= 4 && e % 4 == 3 ? 12 : 0), e == 0 ? 0.30 : 0.22, pan, Voice::Bell});
    }
  }
  return Render(notes, kMenuTempo, kMenuBeats, 0.0);
}

StereoLoop SynthesiseGameLoop() {
  std::vector<Note> notes;
  const int bars = kGameBeats / 4;
  // A bright pentatonic hook over A minor, answered differently in the second half.
  static constexpr int kHookA[8] = {69, 72, 74, 76, 74, 72, 69, 67};
  static constexpr int kHookB[8] = {76, 79, 81, 79, 76, 74, 72, 74};
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& c = kProgression[bar % 4];
    const double b0 = bar * 4.0;
    for (int beat = 0; beat < 4; ++beat) {
      notes.push_back({b0 + beat, 0.5, 0, 0.95, 0.0, Voice::Kick});
      if (beat % 2 == 1) notes.push_back({b0 + beat, 0.25, 0, 0.55, 0.1, Voice::Snare});
      for (int h = 0; h < 2; ++h)
        notes.push_back({b0 + beat + h * 0.5 + 0.0, 0.1, 0, h == 1 ? 0.35 : 0.2, 0.4, Voice::Hat});
    }
    // Driving bass on the off-beat eighths, octave jumps on the last two.
    for (int e = 0; e < 8; ++e)
      notes.push_back({b0 + e * 0.5, 0.4, c.root - 12 + ((e == 6 || e == 3) ? 12 : 0) + 12, 0.55, 0.0, Voice::Bass});
    // Chord stabs on the "and" of beats 2 and 4.
    for (double at : {1.5, 3.5})
      for (int tone : ChordTones(c, 24)) notes.push_back({b0 + at, 0.3, tone, 0.12, -0.3, Voice::Stab});
    // The hook: in bars 5..8 and 13..16 the first phrase, in 9..12 the answer; the first four bars keep it quiet.
    const int* hook = (bar / 4) % 2 == 0 ? kHookA : kHookB;
    if (bar >= 4) {
      for (int e = 0; e < 8; ++e) {
        if ((bar % 2 == 1) && (e == 5 || e == 7)) continue;  // breathing room every other bar
        notes.push_back({b0 + e * 0.5, e % 4 == 3 ? 0.9 : 0.45, hook[e] + (bar % 4 == 3 && e > 4 ? -5 : 0), 0.36, 0.25,
                         Voice::Lead});
      }
    } else {
      for (int e = 0; e < 4; ++e)
        notes.push_back({b0 + e, 1.0, ChordTones(c, 36)[static_cast<std::size_t>(e % 3)], 0.2, 0.3, Voice::Bell});
    }
  }
  return Render(notes, kGameTempo, kGameBeats, 2.0);
}

std::vector<std::uint8_t> EncodeMp3(const StereoLoop& loop, int sampleRate) {
  lame_global_flags* gfp = lame_init();
  if (!gfp) return {};
  lame_set_num_channels(gfp, 2);
  lame_set_in_samplerate(gfp, sampleRate);
  lame_set_out_samplerate(gfp, sampleRate);
  lame_set_VBR(gfp, vbr_off);
  lame_set_brate(gfp, 128);
  lame_set_mode(gfp, JOINT_STEREO);
  lame_set_quality(gfp, 5);
  lame_set_bWriteVbrTag(gfp, 1);  // the header frame tells gapless players the exact length
  lame_set_write_id3tag_automatic(gfp, 0);
  std::vector<std::uint8_t> out;
  if (lame_init_params(gfp) < 0) {
    lame_close(gfp);
    return out;
  }
  const std::size_t n = loop.left.size();
  std::vector<short> l(n), r(n);
  for (std::size_t i = 0; i < n; ++i) {
    l[i] = static_cast<short>(std::floor(Clamp(loop.left[i], -1.0, 1.0) * 32767.0 + 0.5));
    r[i] = static_cast<short>(std::floor(Clamp(loop.right[i], -1.0, 1.0) * 32767.0 + 0.5));
  }
  constexpr std::size_t kChunk = 8192;
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  bool ok = true;
  for (std::size_t at = 0; at < n && ok; at += kChunk) {
    const auto count = static_cast<int>(std::min(kChunk, n - at));
    const int bytes =
        lame_encode_buffer(gfp, l.data() + at, r.data() + at, count, buffer.data(), static_cast<int>(buffer.size()));
    if (bytes < 0)
      ok = false;
    else
      out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
  }
  if (ok) {
    const int bytes = lame_encode_flush(gfp, buffer.data(), static_cast<int>(buffer.size()));
    if (bytes < 0)
      ok = false;
    else
      out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
  }
  if (ok) {
    // The first frame was written as a placeholder; now that the length is known, put the real header there.
    std::vector<unsigned char> tag(4096);
    const std::size_t tagBytes = lame_get_lametag_frame(gfp, tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= out.size())
      std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagBytes), out.begin());
  }
  lame_close(gfp);
  if (!ok) out.clear();
  return out;
}

}  // namespace mediagen
