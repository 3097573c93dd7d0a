#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/cga.h"
#include "machine/keyboard_buffer.h"
#include "machine/program_end.h"
#include "machine/types.h"

namespace tupix {

// Where the emulated PC meets the real world: the clock, the keys, and whoever watches the run.
// A headless host runs on a virtual clock; a window host on the real one.
class Host {
 public:
  virtual ~Host() = default;

  // The machine is about to be prepared: tick 0 begins now, and `display` is the adapter
  // whose picture the host shows.
  virtual void start(const Cga& display) { (void)display; }

  virtual Tick now() const = 0;

  // The program polled an empty keyboard. The host may type keys into `keys` and may let time
  // pass, but never beyond `until`, where the machine changes by itself (a tone ends).
  // `emptySince` is the tick of the first poll of the current run of empty polls. The host may
  // end the run here by throwing ProgramEnd.
  virtual void idle(KeyboardBuffer& keys, Tick until, Tick emptySince) = 0;

  // The program polled the keyboard and took a key (a poll that finds none calls idle).
  virtual void keyTaken() {}

  // The program cannot go on before `tick` (it waits for a tone to run out). Keys that arrive
  // meanwhile go into `keys`. The host may end the run here by throwing ProgramEnd.
  virtual void sleepUntil(KeyboardBuffer& keys, Tick tick) = 0;

  // One event of the run, such as "mode 4" or "key 2b".
  virtual void trace(Tick tick, std::string_view event) {
    (void)tick;
    (void)event;
  }

  // The speaker changes at `tick`: on with the 8253's channel 2 at `divisor` (a square wave of
  // kTimerHz / divisor Hz, kMinDivisor to kMaxDivisor), or off (0). Ticks never go back.
  virtual void speaker(Tick tick, std::uint32_t divisor) {
    (void)tick;
    (void)divisor;
  }

  // A warning for the person running the program (standard error on every host).
  virtual void warn(std::string_view text);

  // The program waits with something new on the screen.
  virtual void screenWaiting(const Cga& cga) { (void)cga; }

  // The program is over, the way `end` says; the screen as it was left.
  virtual void ended(const Cga& cga, const ProgramEnd& end) {
    (void)cga;
    (void)end;
  }

  // How this host would start the module program `file`; `dosProgram` when the file begins
  // with a DOS executable header. The hand-over's own checks are done by then. A host that
  // starts no programs refuses them all.
  virtual ModuleRoute routeModule(const std::filesystem::path& file, bool dosProgram);
};

}  // namespace tupix
