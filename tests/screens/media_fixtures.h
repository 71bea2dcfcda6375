// media_fixtures.h -- tiny media files written by the tests themselves (pictures, models, sounds, music)
// in a fresh temporary folder, plus a fixture that gives each test a fresh headless engine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace screens_test {

// A fresh temporary folder, removed again when the object goes.
class MediaFolder {
 public:
  MediaFolder();
  ~MediaFolder();
  MediaFolder(const MediaFolder&) = delete;
  MediaFolder& operator=(const MediaFolder&) = delete;

  std::string Png(const std::string& name, int width, int height);  // one-colour RGBA picture
  std::string Model(const std::string& name);                       // a one-triangle text model
  std::string Wav(const std::string& name, int milliseconds);       // silent 8-bit mono PCM
  std::string Mp3(const std::string& name, int frames);             // silent MPEG-1 layer III frames
  std::string Missing(const std::string& name) const;               // a path with no file behind it

 private:
  std::filesystem::path root;
};

// Each test starts on a fresh headless engine with its own media folder.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  MediaFolder media;
};

}  // namespace screens_test
