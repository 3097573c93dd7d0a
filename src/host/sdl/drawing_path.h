#pragma once

#include <SDL.h>

#include <functional>
#include <string_view>

namespace tupix {

// How frames reach the window: scaled here into its surface, or scaled by SDL's accelerated
// renderer.
enum class DrawingPath { Surface, Renderer };

// The choice for a window: what the user asked of SDL first (its SDL_RENDER_DRIVER and
// SDL_FRAMEBUFFER_ACCELERATION hints, null when not set); otherwise the surface on X11 unless
// `hardwareGl` says a graphics card would draw, the renderer elsewhere as SDL's own drivers
// draw their surfaces with it.
DrawingPath choosePath(const char* renderDriver, const char* framebufferAcceleration,
                       std::string_view videoDriver, const std::function<bool()>& hardwareGl);

// Whether OpenGL in this X11 window would be drawn by a graphics card, learnt without loading
// OpenGL (whose software implementation alone maps tens of megabytes): the X server must
// offer direct rendering to a client on the same machine that can reach a GPU device.
bool x11HasHardwareGl(SDL_Window* window);

}  // namespace tupix
