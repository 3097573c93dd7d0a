#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/event_wait.h"
#include "host/sdl/window_display.h"
#include "machine/render.h"

namespace tupix {

// The window and everything of SDL's video, on a thread of their own. The program's thread
// hands over frames and requests and takes the window's events; it never calls into the window
// system, so it can neither hang in a call that waits for an answer nor find itself inside
// Xlib's frames when the display goes away. When it does, that thread stays where the loss
// found it, the program is told, and ends from its own frames; the process then leaves
// without calling into the window system again (see close()).
class WindowThread {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr Time kNoDeadline = Time::max();

  // Starts the thread, which starts SDL's video and opens the window; nullptr, with the
  // reason, when there is no display to open it on.
  // The window's place as for WindowDisplay::open.
  static std::unique_ptr<WindowThread> open(int scale, bool fullscreen,
                                            const std::optional<WindowPlace>& place,
                                            std::string& error);

  // Closes the window and ends SDL's video on the window's thread, and waits for that. True
  // when done; false when the window system was lost, before or meanwhile: then the thread may
  // be inside a call that never returns, so it is left running and the object is left alive
  // (ownership is given up), and the process must leave with _exit, calling nothing more of
  // the window system (nor atexit handlers of its libraries). `place`, when given, gets where
  // the window was when it closed (left as it is after a loss).
  static bool close(std::unique_ptr<WindowThread> window, WindowPlace* place = nullptr);

  // Only for a thread that has ended (close() returned true, or the window never opened).
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Requests, carried out by the window's thread in the order given. A frame replaces one not
  // yet shown.
  void show(const Frame& frame);
  void setTitle(std::string title);
  void toggleFullscreen();
  // A caption below the picture for `lasting`, over the standing one; with zero, the standing
  // caption, shown whenever no other is (an empty text takes it away).
  void showCaption(std::string text, std::chrono::milliseconds lasting);
  // A panel of lines over the picture; none takes it away.
  void showPanel(std::vector<std::string> lines);
  // Puts UTF-8 text on the desktop's clipboard, which the window then offers to other programs
  // for as long as it is open.
  void setClipboardText(std::string text);

  // The window's events for the program (keys, close, window changes, sound devices), oldest
  // first.
  std::vector<SDL_Event> takeEvents();
  // Sleeps until there are events, wake() is called, the window system is lost, or `deadline`.
  void waitForEvents(Time deadline);
  // Ends the program's current or next waitForEvents. Any thread.
  void wake();

  // The display went away, or another program destroyed the window; with what to tell.
  bool lost() const;
  std::string lostReason() const;

  // Frames a second of the display the window is on.
  int refreshRate() const { return refreshRate_; }

 private:
  WindowThread() = default;

  enum class State { Opening, Open, Failed, Closed };

  struct Caption {
    std::string text;
    std::chrono::milliseconds lasting{0};
  };

  void serve(int scale, bool fullscreen, std::optional<WindowPlace> place);
  bool openWindow(int scale, bool fullscreen, const std::optional<WindowPlace>& place,
                  std::string& error);
  // Takes the overlay requests into the overlay shown, and a caption away once its time is
  // over; true when it changed.
  bool updateOverlay(std::vector<Caption> captions, std::optional<std::vector<std::string>> panel);
  // Milliseconds until the caption goes, -1 when none is to go.
  int untilCaptionEnds() const;
  // Pumps SDL and passes on the events the program reads.
  void forwardEvents();
  void loseWindow(const std::string& reason);

  mutable std::mutex mutex_;
  std::condition_variable changed_;  // for the program's thread
  State state_ = State::Opening;
  std::string openError_;
  int refreshRate_ = 60;
  // To the window's thread. Two frames, swapped, so that no frame allocates.
  Frame pending_;
  bool framePending_ = false;
  Frame showing_;
  std::vector<std::string> titles_;
  int fullscreenToggles_ = 0;
  std::vector<Caption> captions_;
  std::optional<std::vector<std::string>> panel_;
  std::optional<std::string> clipboard_;
  bool stop_ = false;
  WindowPlace closedAt_;
  // To the program's thread.
  std::vector<SDL_Event> events_;
  bool woken_ = false;
  bool lost_ = false;
  std::string lostReason_;

  // The window's thread only.
  std::unique_ptr<WindowDisplay> display_;
  Overlay overlay_;
  std::string standingCaption_;
  std::string passingCaption_;
  Time captionEnd_ = kNoDeadline;  // of the passing caption
  bool frameShown_ = false;
  std::unique_ptr<EventWait> wait_;
  std::thread thread_;
};

}  // namespace tupix
