#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace tupix {

// How the window's thread sleeps until the window system or the program has something for it,
// and how it learns that the window system went away under it. The window system's own way
// where it has one that can tell (X11); SDL's wait elsewhere.
class EventWait {
 public:
  // Called once, on the window's thread, when the display goes away or another program
  // destroys the window. From then on nothing may touch the window system, SDL's video
  // included. After a lost connection the call never returns: the thread that found the loss
  // stays inside the window system's call for good, since nothing defined can leave it (a
  // throw would unwind through the library's frames; a return lets Xlib exit the process).
  using LossHandler = std::function<void(const std::string& reason)>;

  // For the window on the video driver SDL runs; needs SDL's video subsystem.
  static std::unique_ptr<EventWait> forWindow(SDL_Window* window, LossHandler onLoss);
  virtual ~EventWait() = default;

  // Sleeps until the window system may have events for SDL to pump, wake() is called, or
  // `timeoutMs` passes (-1: no limit). Once the window system is lost, only wake() and the time
  // end it.
  virtual void wait(int timeoutMs) = 0;
  // Makes the current or the next wait return. Any thread.
  virtual void wake() = 0;
  // The display went away, or another program destroyed the window.
  virtual bool lost() const { return false; }
  // Gives the window system its own error handling back. Called last, once the display is
  // closed (SDL_Quit), and only when it was not lost.
  virtual void release() {}
};

}  // namespace tupix
