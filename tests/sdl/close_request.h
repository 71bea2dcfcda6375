// close_request.h -- the request a window manager sends when its close button is pressed
#pragma once

#include <string>

namespace sdltest {

// Sends WM_DELETE_WINDOW, as a WM_PROTOCOLS client message over a connection of its own, to the X window
// of the current OpenGL context (the game's window). False, with the reason in *why, when it cannot.
bool SendWindowCloseRequest(std::string* why);

}  // namespace sdltest
