#include "machine/machine.h"

namespace tupix {

Machine::Machine(Host& host, std::filesystem::path directory, int launchMode)
    : dos(std::move(directory)), speaker(host), host_(host) {
  traceText_.reserve(64);  // the longest event but a hand-over's or a fatal error's
  cga.setMode(launchMode);
}

void Machine::polledEmpty() {
  if (!inEmptyRun_) {
    inEmptyRun_ = true;
    emptySince_ = now();
  }
  bool fresh = keySincePoll_ || cga.generation() != screenAtPoll_;
  if (fresh) {
    trace(trace::Wait{});
    host_.screenWaiting(cga);
  }
  keySincePoll_ = false;
  screenAtPoll_ = cga.generation();
  // Whatever fell due is done first, so that the next change lies ahead and the host's wait
  // for it makes progress. A poll right after the program received a key or drew belongs to
  // its work (the animation looks once between frames); only polling again with nothing done
  // in between is waiting, where time may pass.
  catchUp();
  if (fresh) {
    host_.idle(keyboard, now(), emptySince_);
    return;
  }
  Tick until = nextSelfChange();
  host_.idle(keyboard, until, emptySince_);
  resumedFrom(until);
}

void Machine::polledKey() {
  host_.keyTaken();
  keySincePoll_ = true;
  inEmptyRun_ = false;
  screenAtPoll_ = cga.generation();
}

}  // namespace tupix
