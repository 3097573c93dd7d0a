#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "machine/cga.h"
#include "machine/dos.h"
#include "machine/host.h"
#include "machine/keyboard_buffer.h"
#include "machine/speaker.h"
#include "machine/timer.h"
#include "machine/trace_event.h"
#include "machine/types.h"

namespace tupix {

// The two interrupt vectors this program changes: Ctrl-Break (1Bh) and Print-Screen (05h).
struct BreakVectors {
  bool ctrlBreakInert = false;
  bool printScreenInert = false;
};

// The emulated PC: display adapter, keyboard buffer, disk, interrupt vectors, timer, speaker,
// and the host it runs on. It starts as at a DOS prompt: BIOS mode 3.
class Machine {
 public:
  explicit Machine(Host& host, std::filesystem::path directory = ".", int launchMode = 3);

  Cga cga;
  KeyboardBuffer keyboard;
  Dos dos;
  BreakVectors vectors;
  Timer timer;
  Speaker speaker;

  Host& host() { return host_; }
  Tick now() const { return host_.now(); }
  // Events are traced after whatever the timer tick did before them.
  void trace(const TraceEvent& event) {
    catchUp();
    traceAt(now(), event);
  }
  // An event that happened at an earlier tick, found while catching up.
  void traceAt(Tick tick, const TraceEvent& event) {
    formatTraceEvent(event, traceText_);
    host_.trace(tick, traceText_);
  }

  // The background work of the timer tick done up to now.
  void catchUp() { timer.catchUp(now()); }
  // The tick at which the machine next changes by itself (a tone ends); kNever when idle.
  Tick nextSelfChange() const { return timer.nextChange(); }

  // Bookkeeping of keyboard polls: a poll that finds nothing after the program received a key
  // or changed the screen is a "wait", where the host may show or dump the screen; then the
  // host gets its chance to type keys or let time pass.
  void polledEmpty();
  void polledKey();

  // The program's own work takes no time: it began where the program last came back from a
  // wait for `target`, at `target` itself when the host woke it late. A live host's lateness
  // (a busy browser, a loaded machine) so never counts as the program's.
  void resumedFrom(Tick target) { workStart_ = std::min(now(), target); }
  Tick workStart() const { return workStart_; }

 private:
  Host& host_;
  std::string traceText_;  // reused by every event
  std::uint64_t screenAtPoll_ = ~std::uint64_t{0};
  bool keySincePoll_ = false;
  bool inEmptyRun_ = false;
  Tick emptySince_ = 0;
  Tick workStart_ = 0;
};

}  // namespace tupix
