#pragma once

#include <string_view>

#include "machine/machine.h"

namespace tupix {

// Music strings on the PC speaker. (Placeholder: plays nothing and takes no time yet.)
class MusicPlayer {
 public:
  explicit MusicPlayer(Machine& machine) : machine_(machine) {}

  // Plays a music string; returns once its last tone has started.
  void play(std::string_view text);
  // Starts one tone of `frequency` Hz (0: silent) lasting `ticks` sequencer ticks.
  void startTone(unsigned frequency, unsigned ticks);
  // Silences everything and empties the queue.
  void stopAll();

 private:
  Machine& machine_;
};

}  // namespace tupix
