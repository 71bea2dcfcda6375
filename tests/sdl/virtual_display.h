// virtual_display.h -- starts a private Xvfb server for tests and benchmarks that need a real window
#pragma once

#include <string>

namespace sdltest {

// Starts Xvfb on a free display number (Xvfb picks it) and points DISPLAY at it; the server ends with the
// process. False, with the reason in *why, when no server could be started.
bool StartVirtualDisplay(std::string* why);

// Keeps every library loaded so far (the GL driver among them) mapped until the process ends, so the leak
// checker can name the library behind an allocation that outlives the test.
void PinLoadedLibraries();

// Runs a shell command against the virtual display (for xdotool); its exit status.
int RunOnDisplay(const std::string& command);

}  // namespace sdltest
