#include "machine/machine.h"

namespace tupix {

Machine::Machine(Host& host, std::filesystem::path directory, int launchMode)
    : dos(std::move(directory)), speaker(host), host_(host) {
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
  // Whatever fell due is done first, so that the next change lies ahead and the host's wait
  // for it makes progress.
  catchUp();
  host_.idle(keyboard, nextSelfChange(), emptySince_);
}

void Machine::polledKey() {
  keySincePoll_ = true;
  inEmptyRun_ = false;
  screenAtPoll_ = cga.generation();
}

}  // namespace tupix
