#include "tools/mediagen/generators.h"
namespace mediagen {
bool GenerateFont(const std::string&, const FontFiles&) { return true; }
bool GenerateMenuPictures(const std::string&, const FontFiles&) { return true; }
}  // namespace mediagen
