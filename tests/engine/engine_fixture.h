// engine_fixture.h -- a fresh headless engine per test, and a scratch folder for files
#pragma once

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Gives engine tests a clean start: the headless engine is reset before and after a test, and file
// tests also get an empty working folder of their own. A subclass that overrides SetUp must call
// its parent's first, or its relative paths would land in the old working folder. The static
// helpers write and read raw bytes, which lets tests check exact line ends.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }
};

// A test that works with files: runs inside its own empty folder, removed afterwards.
class EngineFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("tollivane_engine_" + std::string(info->test_suite_name()) + "_" + info->name());
    // Clears what an interrupted earlier run may have left under the same name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    headless::Reset();  // closes any open file slot before the folder goes
    // Step out first, since some systems refuse to remove the working folder.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  static void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static void WriteText(const std::string& name, const std::string& text) {
    WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  static std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string text;
    char buffer[4096];
    // The last, short read fails but still leaves bytes in the buffer, so gcount decides whether
    // to append.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      text.append(buffer, static_cast<std::size_t>(in.gcount()));
    return text;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
