// sdl_fixture.h -- a test fixture with the real SDL backend on a private virtual X server
#pragma once

#include "virtual_display.h"

#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sdltest {

// Runs one real SDL backend for a whole test suite and gives each test a reset engine core and a
// fresh display mode. Suite setup records why it stopped, and SetUp turns that into a skip when
// there is no display, or a failure when the backend did not start.
class SdlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skipReason() = "";
    failReason() = "";
    std::string why;
    if (!StartVirtualDisplay(&why)) {
      skipReason() = "no virtual X server: " + why;
      return;
    }
    // The final 0 keeps an audio driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto backend = engine_sdl::CreateSdlBackend(&error);
    if (!backend) {
      failReason() = "the SDL backend did not start on the virtual X server: " + error;
      return;
    }
    engine::InstallBackend(std::move(backend));
    // Comes after the backend starts, so the libraries it loaded are pinned too.
    PinLoadedLibraries();
  }
  static void TearDownTestSuite() { engine::InstallBackend(nullptr); }

  void SetUp() override {
    if (!skipReason().empty()) GTEST_SKIP() << skipReason();
    ASSERT_TRUE(failReason().empty()) << failReason();
    engine::ResetCore();
    ChangeDisplayMode(1024, 768, 32);
  }

  static std::string& failReason() {
    static std::string reason;
    return reason;
  }
  static std::string& skipReason() {
    static std::string reason;
    return reason;
  }
};

}  // namespace sdltest
