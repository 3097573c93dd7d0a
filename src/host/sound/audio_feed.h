#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/sound/key_beep.h"
#include "host/sound/real_clock.h"

namespace tupix {

// What the speaker plays: writes `count` samples (48 kHz, signed 16-bit, mono) starting at
// sample index `first`, where index 0 is the start of tick 0. Called by the sound output,
// always with `first` >= 0 and with ranges that follow each other except after a resync.
using SampleSource = std::function<void(std::int64_t first, std::int16_t* out, std::size_t count)>;

// Feeds a sound output that asks for blocks of samples when it needs them: each block is the
// source's samples a fixed latency behind the clock, so that a change the program makes at tick
// T is heard as if at T however the output's requests fall; plus the keyboard's beep, and
// silence while muted. The sound card's thread uses one.
class AudioFeed {
 public:
  AudioFeed(const RealClock& clock, std::int64_t latencySamples)
      : clock_(clock), latency_(latencySamples) {}

  // Set while the output asks for nothing (its owner locks it out).
  void setSource(SampleSource source) { source_ = std::move(source); }
  void setMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

  // The next block starts afresh from the clock.
  void restart() { started_ = false; }

  // The keyboard's short beep, starting now: the BIOS refusing a keystroke. Any thread.
  void beep();

  // The next `count` samples for the output; returns the index of the first. Blocks follow
  // each other; they are moved to keep to the clock only where `quiet` says no sound is under
  // way (a jump would cut a tone), unless they are far off.
  std::int64_t fill(std::int16_t* out, std::size_t count, bool quiet = true);

 private:
  const RealClock& clock_;
  const std::int64_t latency_;
  SampleSource source_;
  std::atomic<bool> muted_{false};
  KeyBeep beep_;

  // The output's side only.
  bool started_ = false;
  std::int64_t next_ = 0;
  std::int64_t leastSlack_ = INT64_MAX;  // over the current window
  std::int64_t windowLeft_ = 0;
};

}  // namespace tupix
