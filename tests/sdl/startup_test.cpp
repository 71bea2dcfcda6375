// startup_test.cpp -- the game executable without a display or without OpenGL 3.3: one line, non-zero exit
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TollivaneStartup, WithoutDisplayOrOpenGl33SaysSoOnOneLineAndFails) {
  std::string why;
  bool haveDisplay = sdltest::StartVirtualDisplay(&why);
  struct Case {
    const char* name;
    std::string environment;
    const char* mentions;
    bool needsDisplay;
  };
  const Case cases[] = {
      {"no display at all", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "no display", false},
      {"a display whose OpenGL stops at 3.2", "env -u SDL_VIDEODRIVER MESA_GL_VERSION_OVERRIDE=3.2", "OpenGL 3.3",
       true},
  };
  std::string out = ::testing::TempDir() + "tollivane_startup_out.txt";
  std::string err = ::testing::TempDir() + "tollivane_startup_err.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsDisplay && !haveDisplay) {
      std::printf("skipped \"%s\": no virtual X server (%s)\n", c.name, why.c_str());
      continue;
    }
    // The leak checker of a sanitizer build would add its own lines about the system libraries at exit.
    std::string command = c.environment + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + TOLLIVANE_EXECUTABLE +
                          " >" + out + " 2>" + err;
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(out), "");
    std::string message = ReadAll(err);
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;  // exactly one line
    EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    EXPECT_NE(message.find("xvfb-run"), std::string::npos) << message;
  }
}

}  // namespace
