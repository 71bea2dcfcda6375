// generators.h -- each group of media files, written below one output folder
#pragma once

#include <string>

namespace mediagen {

/// Fonts the pictures are drawn with (TrueType files).
struct FontFiles {
  std::string mono;  ///< the glyph atlas: a bold monospaced face
  std::string sans;  ///< menu pictures: a bold proportional face
};

// Each answers false when a file could not be made or written.
bool GenerateModels(const std::string& mediaDir);
bool GenerateTextures(const std::string& mediaDir);
bool GenerateFont(const std::string& mediaDir, const FontFiles& fonts);
bool GenerateMenuPictures(const std::string& mediaDir, const FontFiles& fonts);
bool GenerateSounds(const std::string& mediaDir);
bool GenerateMusic(const std::string& mediaDir);

}  // namespace mediagen
