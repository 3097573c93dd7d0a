#pragma once

#include <SDL.h>

#include <memory>

#include "host/sdl/event_wait.h"

namespace tupix {

// The wait of a window on an X server: sleeps on the connection itself, and turns the end of
// the connection and the destruction of the window by another client into a call of `onLoss`
// instead of Xlib's way, which is to print and exit. Nullptr when the window is not on X11.
std::unique_ptr<EventWait> openX11EventWait(SDL_Window* window, EventWait::LossHandler onLoss);

}  // namespace tupix
