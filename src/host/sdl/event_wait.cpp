#include "host/sdl/event_wait.h"

#if TUPIX_X11
#include "host/sdl/x11_event_wait.h"
#endif

namespace tupix {

namespace {

// SDL's own wait, woken by an event of no meaning: SDL makes sure that one pushed after the
// queue was found empty still ends the wait.
class SdlEventWait : public EventWait {
 public:
  SdlEventWait() : wakeType_(SDL_RegisterEvents(1)) {}

  void wait(int timeoutMs) override {
    // The events stay queued for the window's thread to pump; it passes on only those the
    // host knows, so the wake-ups stay behind.
    SDL_WaitEventTimeout(nullptr, timeoutMs);
  }

  void wake() override {
    if (wakeType_ == static_cast<Uint32>(-1)) return;
    SDL_Event event{};
    event.type = wakeType_;
    SDL_PushEvent(&event);
  }

 private:
  Uint32 wakeType_;
};

}  // namespace

std::unique_ptr<EventWait> EventWait::forWindow(SDL_Window* window, LossHandler onLoss) {
#if TUPIX_X11
  if (std::unique_ptr<EventWait> x11 = openX11EventWait(window, onLoss)) return x11;
#endif
  (void)onLoss;
  return std::make_unique<SdlEventWait>();
}

}  // namespace tupix
