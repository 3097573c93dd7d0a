#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/cli/restart_session.h"
#include "host/screen/overlay.h"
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
  // Opens the window: at `place` when given (in full screen as it says), otherwise centred at
  // `scale` times 320 x 240 (0: the largest multiple that fits the desktop, at most 4), in full
  // screen with `fullscreen`. Nullptr with the reason when that fails. Needs SDL's video
  // subsystem.
  static std::unique_ptr<WindowDisplay> open(int scale, bool fullscreen,
                                             const std::optional<WindowPlace>& place,
                                             std::string& error);
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Draws a frame of colour numbers and presents it; the first also shows the window.
  void show(const Frame& frame);
  // The window changed size, was uncovered or lost what was drawn in it (any window event, a
  // renderer's reset): the next show draws all of it.
  void windowChanged() { presenter_->windowChanged(); }
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  // Shown from the next show on.
  void setOverlay(const Overlay& overlay) { presenter_->setOverlay(overlay); }
  // Where the window is out of full screen, and whether it is in full screen now.
  WindowPlace place() const;
  void setTitle(const char* title) { SDL_SetWindowTitle(window_, title); }
  SDL_Window* window() const { return window_; }

  // Frames a second of the display the window is on.
  int refreshRate() const;

 private:
  WindowDisplay(SDL_Window* window, std::unique_ptr<Presenter> presenter)
      : window_(window), presenter_(std::move(presenter)) {}

  void setFullscreen(bool on);
  // The window's place as it is now.
  WindowPlace currentPlace() const;

  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  bool shown_ = false;
  bool fullscreen_ = false;
  // In full screen: whether the window manager made it (otherwise this did, by covering the
  // display), and the place to go back to.
  bool managedFullscreen_ = false;
  WindowPlace windowed_;
};

}  // namespace tupix
