#include "host/sdl/x11_event_wait.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace tupix {

namespace {

class X11EventWait;

// Xlib calls its protocol error handler with nothing of the caller's: the one window a process
// shows is found here.
std::atomic<X11EventWait*> watched{nullptr};

// The X connection's file descriptor is polled here rather than through SDL's wait: SDL wakes
// that wait through a second connection of its own, which Xlib would end the process for once
// the server is gone, and after that its wait spins on the dead connection.
class X11EventWait final : public EventWait {
 public:
  X11EventWait(Display* display, Window window, int wakeRead, int wakeWrite, LossHandler onLoss)
      : display_(display),
        window_(window),
        wakeRead_(wakeRead),
        wakeWrite_(wakeWrite),
        onLoss_(std::move(onLoss)) {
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
    // Set on the display itself, which keeps it until XCloseDisplay frees both: a loss while
    // SDL closes the window or the display still comes here. Never reset afterwards, since by
    // then the display is gone.
    XSetIOErrorExitHandler(display_, &X11EventWait::connectionLost, this);
  }

  // Runs once SDL has closed the display, or never (after a loss the thread and this object
  // are left as they are until the process ends). Touches no display.
  ~X11EventWait() override {
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_DelEventWatch(&X11EventWait::pushed, this);
    watched = nullptr;
    sigaction(SIGPIPE, &previousPipe_, nullptr);
    ::close(wakeRead_);
    ::close(wakeWrite_);
  }

  void release() override {
    XSetErrorHandler(previousError_);
    XSetIOErrorHandler(previousIoError_);
  }

  void wait(int timeoutMs) override {
    // Once lost, the connection is left alone: only the time and wake() end the wait.
    bool connected = !lost();
    // Events that Xlib has already read from the connection (answering another call) wait in
    // its queue, where polling the connection does not see them.
    if (connected && XPending(display_) > 0) return;
    if (lost()) connected = false;
    pollfd ready[2] = {{wakeRead_, POLLIN, 0},
                       {connected ? ConnectionNumber(display_) : -1, POLLIN, 0}};
    if (::poll(ready, 2, timeoutMs) <= 0) return;  // the time is up, or a signal
    if (ready[0].revents != 0) {
      char drained[64];
      while (::read(wakeRead_, drained, sizeof drained) > 0) {
      }
    }
  }

  void wake() override {
    char one = 1;
    // A full pipe already wakes the wait.
    [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &one, 1);
  }

  bool lost() const override { return lost_.load(std::memory_order_acquire); }

 private:
  void lose(const std::string& reason) {
    if (lost_.exchange(true, std::memory_order_acq_rel)) return;
    onLoss_(reason);
  }

  void windowDestroyed() {
    windowGone_ = true;
    lose("another program destroyed the window");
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
  // faults of this program, and Xlib goes on once the handler returns. Other errors go where
  // they went before.
  static int protocolError(Display* display, XErrorEvent* error) {
    X11EventWait* self = watched.load();
    if (self && display == self->display_) {
      bool aboutWindow = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                         error->resourceid == self->window_;
      if (aboutWindow || self->windowGone_) {
        self->windowDestroyed();
        return 0;
      }
    }
    return self && self->previousError_ ? self->previousError_(display, error) : 0;
  }

  // Xlib's default prints and exits; connectionLost(), which Xlib calls next, tells instead.
  static int ioError(Display*) { return 0; }

  // The connection is gone, in the middle of a call into Xlib (and maybe SDL or a GL driver
  // around it). Neither returning (Xlib would exit) nor throwing (through C frames) is sound:
  // the program is told, and this thread, which nothing waits for, stays here.
  [[noreturn]] static void connectionLost(Display* display, void* data) {
    auto* self = static_cast<X11EventWait*>(data);
    self->lose("the display " + std::string(DisplayString(display)) +
               " went away (the connection to it was lost)");
    while (true) ::pause();
  }

  Display* display_;
  Window window_;
  int wakeRead_;
  int wakeWrite_;
  LossHandler onLoss_;
  std::atomic<bool> lost_{false};
  bool windowGone_ = false;  // the window's thread only
  XErrorHandler previousError_ = nullptr;
  XIOErrorHandler previousIoError_ = nullptr;
  struct sigaction previousPipe_ {};
};

}  // namespace

std::unique_ptr<EventWait> openX11EventWait(SDL_Window* window, EventWait::LossHandler onLoss) {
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
                                        wake[1], std::move(onLoss));
}

}  // namespace tupix
