#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/sound/real_clock.h"

namespace tupix {

// What the speaker plays: writes `count` samples (48 kHz, signed 16-bit, mono) starting at
// sample index `first`, where index 0 is the start of tick 0. Called by the sound output,
// always with `first` >= 0 and with ranges that follow each other except after a resync.
using SampleSource = std::function<void(std::int64_t first, std::int16_t* out, std::size_t count)>;

// Feeds a sound output that asks for blocks of samples when it needs them: each block is the
// source's samples a fixed latency behind the clock, so that a change the program makes at tick
// T is heard as if at T however the output's requests fall; plus the keyboard's beep, and
// silence while muted. Every output (a sound card thread, a browser's audio callback) uses one.
class AudioFeed {
 public:
  AudioFeed(const RealClock& clock, std::int64_t latencySamples)
      : clock_(clock), latency_(latencySamples) {}

  std::int64_t latency() const { return latency_; }
  // From the next block on (a later latency is reached where nothing sounds).
  void setLatency(std::int64_t samples) { latency_ = samples; }
  // Set while the output asks for nothing (its owner locks it out).
  void setSource(SampleSource source) { source_ = std::move(source); }
  void setMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

  // The next block starts afresh from the clock, or from `notAfter` when that is earlier (an
  // output that took a while to start, so a sound that began meanwhile is heard whole); at
  // most `maxCatchUp` samples earlier. That extra latency stays until the next silence.
  void restart(std::int64_t notAfter = INT64_MAX, std::int64_t maxCatchUp = 0);

  // The keyboard's short beep, starting now: the BIOS refusing a keystroke. Any thread.
  void beep();
  // Whether the beep still sounds at sample `index`.
  bool beeping(std::int64_t index) const;

  // The next `count` samples for the output; returns the index of the first. Blocks follow
  // each other; they are moved to keep to the clock only where `quiet` says no sound is under
  // way (a jump would cut a tone), unless they are far off.
  // `playAt`, when the output knows it: when the block's first sample will be heard; the
  // block is then the one due a latency before that, which output requests that come early or
  // late do not move.
  std::int64_t fill(std::int16_t* out, std::size_t count, bool quiet = true,
                    std::optional<RealClock::Time> playAt = std::nullopt);

 private:
  const RealClock& clock_;
  std::atomic<std::int64_t> latency_;
  SampleSource source_;
  std::atomic<bool> muted_{false};
  std::atomic<std::int64_t> beepStart_{-1};

  // The output's side only.
  bool started_ = false;
  std::int64_t next_ = 0;
  std::int64_t notAfter_ = INT64_MAX;
  std::int64_t maxCatchUp_ = 0;
  std::int64_t leastSlack_ = INT64_MAX;  // over the current window
  std::int64_t windowLeft_ = 0;
};

}  // namespace tupix
