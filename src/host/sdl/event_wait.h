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
  // Thrown out of a call into the window system, through the window system's own code, when
  // the display goes away or the window is destroyed under it while the wait is guarding
  // (see guarded): some of its calls would otherwise wait for ever for an answer that cannot
  // come (SDL waits for the window to be mapped, for one).
  struct Lost {};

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

  // Runs `call`, which goes into the window system, so that losing the display inside it ends
  // the call instead of hanging or ending the process; afterwards lost() says so. Nothing runs
  // once the display is lost.
  template <typename Call>
  void guarded(Call&& call) {
    if (lost()) return;
    bool outer = guarding_;
    guarding_ = true;
    try {
      call();
    } catch (const Lost&) {
    }
    guarding_ = outer;
  }

 protected:
  // While guarding, a loss of the display throws Lost out of the window system's call.
  bool guarding_ = false;
};

}  // namespace tupix
