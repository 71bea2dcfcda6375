// audio.h -- synthesised sound effects and music loops, and their WAV and MP3 encodings
#pragma once

#include <cstdint>
#include <vector>

namespace mediagen {

/// The five effects, in the order of kSounds.
enum class Effect { Shoot = 0, Hit, Clear, Bomb, Wild };

/// Mono samples -1..1 at kSampleRate, exactly SoundSamples of the effect's length, silent at both ends.
std::vector<float> SynthesiseEffect(Effect effect);

/// 16-bit PCM mono WAV file of the samples.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate);

/// A stereo loop: the sample after the last one is the first one again.
struct StereoLoop {
  std::vector<float> left;
  std::vector<float> right;
};

/// The calm title-menu loop and the livelier in-game loop, kMenuMusic / kGameMusic long.
StereoLoop SynthesiseMenuLoop();
StereoLoop SynthesiseGameLoop();

/// Constant-rate MP3 with a gapless-playback header frame and no ID3 tags; empty when encoding fails.
std::vector<std::uint8_t> EncodeMp3(const StereoLoop& loop, int sampleRate);

}  // namespace mediagen
