#include "tools/mediagen/generators.h"
namespace mediagen {
bool GenerateSounds(const std::string&) { return true; }
bool GenerateMusic(const std::string&) { return true; }
}  // namespace mediagen
