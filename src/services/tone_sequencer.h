#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "machine/machine.h"
#include "services/music_rules.h"

namespace tupix {

// Times tones on the speaker from the sequencer tick. While sound is active it hangs on the
// fast timer tick, which runs it lazily: every tone's start and end tick follow from the rules
// alone, however late anyone looks. The program side waits only in `startTone`, through the
// host, never by spinning.
class ToneSequencer : private TickHandler {
 public:
  static constexpr std::size_t kQueueSize = 256;

  explicit ToneSequencer(Machine& machine) : machine_(machine) {}
  ~ToneSequencer();
  ToneSequencer(const ToneSequencer&) = delete;
  ToneSequencer& operator=(const ToneSequencer&) = delete;

  // Foreground: waits until the queue is empty and nothing sounds, keeping the speaker on while
  // it waits, then starts the tone. Background: waits while the queue is full, queues the tone
  // and starts it if nothing sounds. Returns once the tone is started or queued.
  void startTone(Tone tone, MusicMode mode);
  // Cuts off whatever sounds, empties the queue, speaker off, timer back to normal.
  void stopAll();

  // As of now.
  bool sounding();
  std::size_t queued();

 private:
  void catchUp(Tick now) override;
  Tick nextChange() const override;

  void startNext(Tick at);
  void stop(Tick at);
  // The host lets time pass until the sounding tone runs out.
  void waitForToneEnd();

  Machine& machine_;
  std::array<Tone, kQueueSize> queue_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool active_ = false;         // sound on and the fast tick hooked
  Tick end_ = 0;                // where the sounding tone runs out
  bool callerWaiting_ = false;  // a foreground caller waits to start the next tone
  bool held_ = false;           // the tone ran out at end_; kept on for the waiting caller
  std::optional<Tick> ranOut_;  // where the queue last ran dry with nobody waiting
};

}  // namespace tupix
