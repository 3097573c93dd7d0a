#include "host/sound/real_clock.h"

namespace tupix {

namespace {

constexpr std::uint64_t kNanosPerSecond = 1000000000;

}  // namespace

Tick durationToTicks(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  // floor(ns * kTimerHz / (kClocksPerTick * 10^9)) without overflow: whole seconds and the rest
  // apart.
  std::uint64_t nanos = static_cast<std::uint64_t>(elapsed.count());
  std::uint64_t seconds = nanos / kNanosPerSecond;
  std::uint64_t rest = nanos % kNanosPerSecond;
  std::uint64_t timerCounts = seconds * kTimerHz + rest * kTimerHz / kNanosPerSecond;
  return timerCounts / kClocksPerTick;
}

std::chrono::nanoseconds ticksToDuration(Tick tick) {
  // ceil(tick * kClocksPerTick * 10^9 / kTimerHz), again in two parts.
  std::uint64_t timerCounts = tick * kClocksPerTick;
  std::uint64_t seconds = timerCounts / kTimerHz;
  std::uint64_t rest = timerCounts % kTimerHz;
  std::uint64_t nanos =
      seconds * kNanosPerSecond + (rest * kNanosPerSecond + kTimerHz - 1) / kTimerHz;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(nanos));
}

Tick RealClock::tickAt(Time time) const {
  return durationToTicks(std::chrono::duration_cast<std::chrono::nanoseconds>(time - start_));
}

RealClock::Time RealClock::timeOf(Tick tick) const {
  // Past a century: never, as far as anyone waiting is concerned.
  constexpr Tick kFar = Tick{100} * 365 * 24 * 3600 * 583;
  if (tick > kFar) return Time::max();
  return start_ + ticksToDuration(tick);
}

std::int64_t RealClock::sampleAt(Time time) const {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time - start_).count();
  // Floor division, also before the start.
  std::int64_t scaled = nanos * std::int64_t{kSampleRate};
  std::int64_t sample = scaled / static_cast<std::int64_t>(kNanosPerSecond);
  if (scaled % static_cast<std::int64_t>(kNanosPerSecond) < 0) --sample;
  return sample;
}

}  // namespace tupix
