#include "host/sdl/x11_event_wait.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <string>

namespace tupix {

namespace {

using Clock = std::chrono::steady_clock;

class X11EventWait;

// Xlib calls its protocol error handler with nothing of the caller's: the one window a process
// shows is found here.
std::atomic<X11EventWait*> watched{nullptr};

// Whether SDL's queue holds anything for the host: any event but the window system's own
// (which this wait has seen already) and the marker of SDL's polling.
bool eventsForHost() {
  auto count = [](Uint32 first, Uint32 last) {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last) > 0;
  };
  return count(SDL_FIRSTEVENT, SDL_SYSWMEVENT - 1) ||
         count(SDL_SYSWMEVENT + 1, SDL_POLLSENTINEL - 1) ||
         count(SDL_POLLSENTINEL + 1, SDL_LASTEVENT);
}

// The X connection's file descriptor is polled here rather than through SDL's wait: SDL wakes
// that wait through a second connection of its own, which Xlib would end the process for once
// the server is gone, and after that its wait spins on the dead connection.
class X11EventWait final : public EventWait {
 public:
  X11EventWait(Display* display, Window window, int wakeRead, int wakeWrite)
      : display_(display), window_(window), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {
    // Every event of the window system passes pushed(): the window's destruction among them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(&X11EventWait::pushed, this);
    watched = this;
    // Writing to a server that has just gone must fail, not end the process: its end is
    // learnt when the connection is next read.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignored, &previousPipe_);
    previousError_ = XSetErrorHandler(&X11EventWait::protocolError);
    previousIoError_ = XSetIOErrorHandler(&X11EventWait::ioError);
    XSetIOErrorExitHandler(display_, &X11EventWait::connectionLost, this);
  }

  ~X11EventWait() override {
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_DelEventWatch(&X11EventWait::pushed, this);
    watched = nullptr;
    if (!lost()) {
      XSetErrorHandler(previousError_);
      XSetIOErrorHandler(previousIoError_);
      XSetIOErrorExitHandler(display_, nullptr, nullptr);
    }
    // Once lost, Xlib is not called again: a call left behind by the thrown Lost may still
    // hold the display's lock.
    sigaction(SIGPIPE, &previousPipe_, nullptr);
    ::close(wakeRead_);
    ::close(wakeWrite_);
  }

  void wait(int timeoutMs) override {
    Clock::time_point deadline = timeoutMs < 0
                                     ? Clock::time_point::max()
                                     : Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Once lost, the connection is left alone: only the time and wake() end the wait.
    bool connected = !lost();
    while (true) {
      if (connected) {
        // Events that Xlib has already read from the connection wait in its queue, where
        // polling the connection does not see them. What SDL makes of them may concern nobody
        // (the mouse moved): then the wait goes on.
        if (XPending(display_) > 0) {
          SDL_PumpEvents();
          if (eventsForHost()) return;
          SDL_FlushEvent(SDL_SYSWMEVENT);
        }
        if (lost()) return;
      }
      pollfd ready[2] = {{wakeRead_, POLLIN, 0},
                         {connected ? ConnectionNumber(display_) : -1, POLLIN, 0}};
      if (::poll(ready, 2, remaining(deadline)) <= 0) return;  // the time is up, or a signal
      if (ready[0].revents != 0) {
        char drained[64];
        while (::read(wakeRead_, drained, sizeof drained) > 0) {
        }
        return;
      }
    }
  }

  void wake() override {
    char one = 1;
    // A full pipe already wakes the wait.
    [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &one, 1);
  }

  bool lost() const override { return lost_.load(std::memory_order_acquire); }

  std::string lostReason() const override { return lost() ? reason_ : std::string(); }

 private:
  static int remaining(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return -1;
    auto millis = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(millis)>(millis, 0, INT_MAX));
  }

  void lose(std::string reason) {
    if (lost()) return;
    reason_ = std::move(reason);
    lost_.store(true, std::memory_order_release);
  }

  void windowDestroyed() {
    windowGone_ = true;
    lose("another program destroyed the window");
  }

  // Leaves the window system's call that found the loss, when the host guards it.
  void escape() {
    if (!guarding_) return;
    guarding_ = false;
    throw Lost{};
  }

  // Called for each event SDL queues, on the thread that queues it.
  static int pushed(void* data, SDL_Event* event) {
    auto* self = static_cast<X11EventWait*>(data);
    if (event->type == SDL_SYSWMEVENT) {
      const SDL_SysWMmsg* message = event->syswm.msg;
      if (message && message->subsystem == SDL_SYSWM_X11 &&
          message->msg.x11.event.type == DestroyNotify &&
          message->msg.x11.event.xdestroywindow.window == self->window_)
        self->windowDestroyed();
    } else if (event->type == SDL_AUDIODEVICEADDED || event->type == SDL_AUDIODEVICEREMOVED) {
      // Queued by SDL's sound thread: nothing on the connection would wake the wait for it.
      self->wake();
    }
    return 0;
  }

  // Requests for the window that another client destroyed fail; they are the sign of it, not
  // faults of this program. Other errors go where they went before.
  static int protocolError(Display* display, XErrorEvent* error) {
    X11EventWait* self = watched.load();
    if (self && display == self->display_) {
      bool aboutWindow = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                         error->resourceid == self->window_;
      if (aboutWindow || self->windowGone_) {
        self->windowDestroyed();
        self->escape();
        return 0;
      }
    }
    return self && self->previousError_ ? self->previousError_(display, error) : 0;
  }

  // Xlib's default prints and exits; connectionLost(), which Xlib calls next, tells instead.
  static int ioError(Display*) { return 0; }

  static void connectionLost(Display* display, void* data) {
    auto* self = static_cast<X11EventWait*>(data);
    self->lose("the display " + std::string(DisplayString(display)) +
               " went away (the connection to it was lost)");
    self->escape();
  }

  Display* display_;
  Window window_;
  int wakeRead_;
  int wakeWrite_;
  std::atomic<bool> lost_{false};
  std::string reason_;
  bool windowGone_ = false;  // the thread of the connection only
  XErrorHandler previousError_ = nullptr;
  XIOErrorHandler previousIoError_ = nullptr;
  struct sigaction previousPipe_ {};
};

}  // namespace

std::unique_ptr<EventWait> openX11EventWait(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  int wake[2];
  if (::pipe(wake) != 0) return nullptr;
  for (int fd : wake) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return std::make_unique<X11EventWait>(info.info.x11.display, info.info.x11.window, wake[0],
                                        wake[1]);
}

}  // namespace tupix
