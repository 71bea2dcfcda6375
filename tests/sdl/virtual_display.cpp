// virtual_display.cpp -- a private Xvfb server per test process, stopped at exit
#include "virtual_display.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace sdltest {

namespace {

pid_t g_server = 0;
std::string g_display;

void StopServer() {
  if (g_server <= 0) return;
  kill(g_server, SIGTERM);
  waitpid(g_server, nullptr, 0);
  g_server = 0;
}

}  // namespace

bool StartVirtualDisplay(std::string* why) {
  if (!g_display.empty()) return true;
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "cannot create a pipe for Xvfb";
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    *why = "cannot fork Xvfb";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  g_server = pid;
  std::atexit(StopServer);

  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    StopServer();
    *why = "Xvfb did not start (is it installed? scripts/setup installs it)";
    return false;
  }
  g_display = ":" + number;
  setenv("DISPLAY", g_display.c_str(), 1);
  // Mesa's shader cache writes into the user's home, so tests would leave files behind; with it on, the leak
  // checker also crashes now and then at exit, reading a thread-local block the cache's loading left it.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  return true;
}

void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

int RunOnDisplay(const std::string& command) {
  std::string line = "DISPLAY=" + g_display + " " + command + " >/dev/null 2>&1";
  int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sdltest

// Under the leak checker: the system libraries behind SDL keep a few one-time allocations (the D-Bus
// connection SDL opens for the screen saver and input methods) until the process ends. They are not ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
