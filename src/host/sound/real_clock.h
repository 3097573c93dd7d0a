#pragma once

#include <chrono>
#include <cstdint>

#include "machine/timing.h"
#include "machine/types.h"

namespace tupix {

// Sequencer ticks on the monotonic clock, counted from a start that the host sets when the
// machine is prepared.
class RealClock {
 public:
  using Time = std::chrono::steady_clock::time_point;

  RealClock() : start_(std::chrono::steady_clock::now()) {}
  explicit RealClock(Time start) : start_(start) {}

  void restart() { start_ = std::chrono::steady_clock::now(); }
  Time start() const { return start_; }

  Tick now() const { return tickAt(std::chrono::steady_clock::now()); }
  // The tick running at `time` (0 before the start).
  Tick tickAt(Time time) const;
  // The moment `tick` begins (Time::max() for one more than a century away).
  Time timeOf(Tick tick) const;
  // The index of the sound sample played at `time`, kSampleRate a second from the start; negative
  // before it.
  std::int64_t sampleAt(Time time) const;

 private:
  Time start_;
};

// Nanoseconds from tick 0 to the start of `tick` (rounded up), and the tick running after
// `nanoseconds`.
std::chrono::nanoseconds ticksToDuration(Tick tick);
Tick durationToTicks(std::chrono::nanoseconds elapsed);

}  // namespace tupix
