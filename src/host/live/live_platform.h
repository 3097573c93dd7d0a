#pragma once

#include <optional>
#include <string>

#include "host/sound/real_clock.h"
#include "machine/keyboard_buffer.h"
#include "machine/render.h"

namespace tupix {

// What a live host's platform does its own way: a window on a thread of its own, or a page in a
// browser. LiveCore does the rest and calls these from the program's thread.
class LivePlatform {
 public:
  using Time = RealClock::Time;
  static constexpr Time kNoDeadline = Time::max();

  // Sleeps until `deadline` (for good with kNoDeadline), or until input comes or the program is
  // woken, whichever is first.
  virtual void waitUntil(Time deadline) = 0;
  // Takes what came in since the last call: typed keys go to LiveCore::type and the host's own
  // keys to LiveCore::act; the rest (a close, a resize) is the platform's.
  virtual void takeInput(KeyboardBuffer& keys) = 0;
  // The program rests: it waits for its user, and nothing is due. Time for work that can wait
  // until the first picture is up.
  virtual void resting() {}

  // Whether there is anywhere to show a frame (a window still there, a canvas with pixels).
  virtual bool canShow() const = 0;
  virtual void show(const Frame& frame) = 0;
  virtual void toggleFullscreen() = 0;

  virtual bool muted() const = 0;
  virtual void setMuted(bool muted) = 0;
  // The BIOS refusing a keystroke.
  virtual void beep() = 0;

  // The picture last shown, at its native size: the user keeps it as a PNG.
  virtual void saveScreenshot(const Frame& shot) = 0;
  // The text on the screen shown (lines ended by line feeds; empty when it shows none), for
  // the clipboard.
  virtual void copyText(const std::string& text) = 0;

  // The status, when the run is to end as Exit does (the window closed, a signal, the page
  // stopped it). Asked until it answers once.
  virtual std::optional<int> endAsked() = 0;

 protected:
  ~LivePlatform() = default;
};

}  // namespace tupix
