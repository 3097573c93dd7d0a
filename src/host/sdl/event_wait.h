#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace tupix {

// How the window host sleeps until something happens, and how it learns that the window
// system went away under it. The window system's own way where it has one that can tell
// (X11); SDL's wait elsewhere.
class EventWait {
 public:
  // For the window on the video driver SDL runs; needs SDL's video subsystem.
  static std::unique_ptr<EventWait> forWindow(SDL_Window* window);
  virtual ~EventWait() = default;

  // Sleeps until SDL has events for the host to pump, wake() is called, or `timeoutMs` passes
  // (-1: no limit).
  virtual void wait(int timeoutMs) = 0;
  // Makes the current or the next wait return. Any thread.
  virtual void wake() = 0;

  // The display went away, or another program destroyed the window: from then on nothing may
  // touch the window system, SDL's video included.
  virtual bool lost() const { return false; }
  // What happened, for the person running the program.
  virtual std::string lostReason() const { return {}; }
};

}  // namespace tupix
