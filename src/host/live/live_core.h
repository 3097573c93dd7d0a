#pragma once

#include <chrono>
#include <vector>

#include "host/keys/key_names.h"
#include "host/keys/key_script.h"
#include "host/keys/key_translator.h"
#include "host/live/live_platform.h"
#include "host/screen/screen_pacer.h"
#include "host/sound/real_clock.h"
#include "machine/cga.h"
#include "machine/keyboard_buffer.h"
#include "machine/types.h"

namespace tupix {

// What every host on the real clock does the same way, whatever its platform: the waits of the
// program (sleeping until the next moment that matters: the machine's next change, a timed key,
// a frame the pacer wants shown; a poll that finds nothing never spins), the frames, keys typed
// with the BIOS's refusal beep, a key list on the clock, the host's own keys (full screen,
// screenshot, sound off), and an end asked from outside. The platform does the rest.
class LiveCore {
 public:
  using Time = RealClock::Time;
  static constexpr Time kNoDeadline = LivePlatform::kNoDeadline;

  // `frameInterval`: the display's refresh period. `keys`: typed as by a headless run.
  LiveCore(LivePlatform& platform, std::chrono::nanoseconds frameInterval,
           std::vector<KeyToken> keys = {});

  RealClock& clock() { return clock_; }
  const RealClock& clock() const { return clock_; }
  Tick now() const { return clock_.now(); }
  ScreenPacer& pacer() { return pacer_; }
  const ScreenPacer& pacer() const { return pacer_; }
  // Shows `display` from now on, its blinking in phase with the clock's start.
  void attach(const Cga& display) { pacer_.attach(display, clock_.start()); }

  // Host::idle and Host::sleepUntil. Either ends the run, as Exit does, when the platform says
  // an end was asked.
  void idle(KeyboardBuffer& keys, Tick until);
  void sleepUntil(KeyboardBuffer& keys, Tick tick);

  // What a key event typed goes into the buffer; a keystroke it refuses beeps.
  void type(KeyboardBuffer& keys, const Typed& typed);
  // A key of the host's own.
  void act(HostAction action);
  void toggleMute();
  void screenshot();
  void copyText();

  // Shows the screen when the pacer says a frame is due, unless it would not be done by
  // `limit`; and when the next one is due.
  void presentIfDue(Time limit);
  Time presentationDue(Time limit);
  // Shows the screen as it is now, due or not.
  void presentNow();

 private:
  // Keys of the key list that are due; at a poll also the next one without a tick. True when
  // one was typed.
  bool typeFromList(KeyboardBuffer& keys, bool atPoll);
  Time nextListKey() const;
  // Sleeps until `deadline`, input or a wake-up, and takes the input.
  void wait(KeyboardBuffer& keys, Time deadline);
  void endIfAsked();
  void show(const Frame& frame, Time since);

  LivePlatform& platform_;
  RealClock clock_;
  ScreenPacer pacer_;
  KeyScript script_;
  bool endThrown_ = false;
};

}  // namespace tupix
