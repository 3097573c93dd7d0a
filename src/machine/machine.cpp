#include "machine/machine.h"

namespace tupix {

Machine::Machine(Host& host, std::filesystem::path directory, int launchMode)
    : dos(std::move(directory)), host_(host) {
  cga.setMode(launchMode);
}

void Machine::polledEmpty() {
  if (!inEmptyRun_) {
    inEmptyRun_ = true;
    emptySince_ = now();
  }
  if (keySincePoll_ || cga.generation() != screenAtPoll_) {
    trace("wait");
    host_.screenWaiting(cga);
  }
  keySincePoll_ = false;
  screenAtPoll_ = cga.generation();
  host_.idle(keyboard, selfChange_, emptySince_);
}

void Machine::polledKey() {
  keySincePoll_ = true;
  inEmptyRun_ = false;
  screenAtPoll_ = cga.generation();
}

}  // namespace tupix
