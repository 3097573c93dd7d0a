#pragma once

#include <string_view>

#include "machine/machine.h"
#include "services/music_rules.h"
#include "services/tone_sequencer.h"

namespace tupix {

// Music strings on the PC speaker: notes, rests and settings in the music macro language.
class MusicPlayer {
 public:
  explicit MusicPlayer(Machine& machine) : sequencer_(machine) {}

  // Plays a music string; returns once its last tone has started. A string that breaks the
  // language ends the program with "Illegal function call", after whatever came before the
  // fault has taken effect.
  void play(std::string_view text);
  // Starts one tone of `frequency` Hz (0: silent) lasting `ticks` sequencer ticks, in the
  // current mode.
  void startTone(unsigned frequency, unsigned ticks);
  // Silences everything and empties the queue.
  void stopAll();

  const MusicState& state() const { return state_; }
  ToneSequencer& sequencer() { return sequencer_; }

 private:
  void playNote(unsigned frequency, int length, int dots);
  void playRest(int length, int dots);

  MusicState state_;
  ToneSequencer sequencer_;
};

}  // namespace tupix
