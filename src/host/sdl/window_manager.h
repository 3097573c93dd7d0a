#pragma once

#include <SDL.h>

namespace tupix {

// Whether a request for full screen made the window system's way is carried out: always with
// SDL's drivers other than X11, and on X11 only while a window manager that follows the
// freedesktop.org hints runs. Without one the request is lost, though SDL takes it as done.
bool fullscreenIsManaged(SDL_Window* window);

}  // namespace tupix
