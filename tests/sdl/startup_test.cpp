// startup_test.cpp -- the game executable: without a display or without OpenGL 3.3 one line and a non-zero
// exit; started from another folder, its files found beside it
#include "virtual_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(TollivaneStartup, StartedFromAnotherFolderFindsItsFilesBesideItselfOrNamesTheMissingMediaFolder) {
  namespace fs = std::filesystem;
  std::string why;
  if (!sdltest::StartVirtualDisplay(&why)) GTEST_SKIP() << "no virtual X server: " << why;
  fs::path media(TOLLIVANE_MEDIA_DIR);
  if (!fs::exists(media / "models" / "ball.x")) GTEST_SKIP() << "no generated media at " << media;

  for (bool withMedia : {true, false}) {
    SCOPED_TRACE(withMedia ? "with its media" : "without its media folder");
    // The game as the build lays it out, in a folder of its own: bin/ holds a copy of the program.
    fs::path root = fs::path(::testing::TempDir()) / ("tollivane_elsewhere_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::path elsewhere = root / "elsewhere" / "deeper";  // where ..\media would find nothing
    fs::create_directories(elsewhere);
    fs::copy_file(TOLLIVANE_EXECUTABLE, root / "bin" / "tollivane");
    if (withMedia) fs::create_directory_symlink(fs::absolute(media), root / "media");

    // Started from elsewhere/deeper/; once its window shows the title menu, it is asked to end (SDL turns
    // SIGTERM into a close request) and shuts down as from the menu.
    std::string program = (root / "bin" / "tollivane").string();
    std::string command = "cd " + elsewhere.string() +
                          " && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 120 sh -c '" + program +
                          " & game=$!; xdotool search --sync --onlyvisible --name \"^Tollivane$\" >/dev/null 2>&1;"
                          " kill $game; wait $game' >" +
                          (root / "out.txt").string() + " 2>" + (root / "err.txt").string();
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string said = ReadAll((root / "err.txt").string());
    if (withMedia)
      EXPECT_EQ(said.find("cannot load"), std::string::npos) << said;
    else
      EXPECT_EQ(said,
                "tollivane: cannot load anything from " + (root / "media").string() + ": the folder is missing\n");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    std::string log = ReadAll((root / "bin" / "debugLog.txt").string());
    EXPECT_EQ(log.rfind("debugLog.txt created.\n", 0), 0u) << log;
    EXPECT_NE(log.find("NewtonWorld destroyed.  Really quitting now.\n"), std::string::npos) << log;
    fs::remove_all(root);
  }
}

}  // namespace
