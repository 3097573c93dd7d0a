#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/sdl/presenter.h"
#include "machine/render.h"

namespace tupix {

// The window that shows the adapter's picture as a CGA monitor does: 4:3, with pixels 1.2
// times taller than wide. Sharp at any size: whole multiples by nearest neighbour first, then
// smooth scaling the small rest of the way; black bars where the window's shape differs.
// Where OpenGL would be drawn by the processor, frames are scaled here, only where they
// changed, into the window's surface; where a graphics card draws, by SDL's renderer.
class WindowDisplay {
 public:
  // Opens the window; `scale` 0 picks the largest multiple of 320 x 240 that fits the desktop,
  // at most 4. Nullptr with the reason when that fails. Needs SDL's video subsystem.
  static std::unique_ptr<WindowDisplay> open(int scale, bool fullscreen, std::string& error);
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Draws a frame of colour numbers and presents it; the first also shows the window.
  void show(const Frame& frame);
  // The window changed size, was uncovered or lost what was drawn in it (any window event, a
  // renderer's reset): the next show draws all of it.
  void windowChanged() { presenter_->windowChanged(); }
  void toggleFullscreen();
  void setTitle(const char* title) { SDL_SetWindowTitle(window_, title); }
  SDL_Window* window() const { return window_; }

  // Frames a second of the display the window is on.
  int refreshRate() const;

 private:
  WindowDisplay(SDL_Window* window, std::unique_ptr<Presenter> presenter)
      : window_(window), presenter_(std::move(presenter)) {}

  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  bool shown_ = false;
};

}  // namespace tupix
