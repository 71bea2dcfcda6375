// generate_audio.cpp -- writes the sound effects and the two music loops
#include "tools/mediagen/audio.h"
#include "tools/mediagen/generators.h"
#include "tools/mediagen/media_catalog.h"
#include "tools/mediagen/png_writer.h"

namespace mediagen {

// Synthesises the effects as WAV and both loops as MP3, then writes them below the media folder.
// The index i selects both the Effect and its kSounds path, so their orders must match.
bool GenerateSounds(const std::string& mediaDir) {
  bool ok = true;
  for (std::size_t i = 0; i < kSounds.size(); ++i) {
    const std::vector<float> samples = SynthesiseEffect(static_cast<Effect>(i));
    ok &= WriteFileBytes(mediaDir + "/" + std::string(kSounds[i].path), EncodeWav(samples, kSampleRate));
  }
  return ok;
}

bool GenerateMusic(const std::string& mediaDir) {
  const std::vector<std::uint8_t> menu = EncodeMp3(SynthesiseMenuLoop(), kSampleRate);
  const std::vector<std::uint8_t> game = EncodeMp3(SynthesiseGameLoop(), kSampleRate);
  // Checked before either write, so a failed encoding leaves both files untouched; the & below
  // attempts both writes even if one fails.
  if (menu.empty() || game.empty()) return false;
  return WriteFileBytes(mediaDir + "/" + std::string(kMenuMusic.path), menu) &
         WriteFileBytes(mediaDir + "/" + std::string(kGameMusic.path), game);
}

}  // namespace mediagen
