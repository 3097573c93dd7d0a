#include "host/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tupix {

namespace {

constexpr std::uint64_t kClock = 1193180;  // 8253 input clocks per second
constexpr std::uint64_t kClocksPerTick = 2048;
// Sample position of clock c: c * kSampleRate / kClock, reduced.
constexpr std::uint64_t kSamplesNum = 2400;
constexpr std::uint64_t kClocksDen = 59659;
static_assert(kClock * kSamplesNum == Synth::kSampleRate * kClocksDen);

constexpr int kTaps = 2 * Synth::kLookAhead;
constexpr int kPhases = 256;  // sub-sample positions of a step, interpolated between

// The band-limited step: the integral of a Kaiser-windowed sinc low-pass whose stop band starts
// at half the sample rate (about 80 dB down there), tabulated at kTaps samples for each
// sub-sample phase. Row p, column j is the step's value at sample offset j - kTaps/2 + 1 -
// p/kPhases from the edge.
struct StepTable {
  std::array<std::array<float, kTaps>, kPhases + 1> rows;
};

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

StepTable buildStepTable() {
  constexpr double kCutoff = 0.4608;  // cycles per sample
  constexpr double kBeta = 7.86;
  constexpr int kSub = 4;  // integration steps per table step
  constexpr int kPoints = kTaps * kPhases * kSub;
  constexpr double dx = 1.0 / (kPhases * kSub);
  constexpr double half = kTaps / 2.0;
  auto lowPass = [&](double x) {
    const double u = x / half;
    const double window = besselI0(kBeta * std::sqrt(std::max(0.0, 1 - u * u))) / besselI0(kBeta);
    const double arg = 2 * kCutoff * x;
    const double sinc = arg == 0 ? 1 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    return 2 * kCutoff * sinc * window;
  };
  std::vector<double> integral(kPoints + 1);
  double previous = lowPass(-half);
  for (int n = 1; n <= kPoints; ++n) {
    const double value = lowPass(-half + n * dx);
    integral[n] = integral[n - 1] + (previous + value) * dx / 2;
    previous = value;
  }
  StepTable table;
  for (int p = 0; p <= kPhases; ++p)
    for (int j = 0; j < kTaps; ++j)
      table.rows[p][j] =
          static_cast<float>(integral[((j + 1) * kPhases - p) * kSub] / integral[kPoints]);
  return table;
}

const StepTable& stepTable() {
  static const StepTable table = buildStepTable();
  return table;
}

std::int64_t sampleIndex(std::uint64_t clock) {
  return static_cast<std::int64_t>(clock * kSamplesNum / kClocksDen);
}

// A square wave above half the sample rate has nothing left once band-limited.
bool audible(std::uint32_t divisor) {
  return std::uint64_t{divisor} * Synth::kSampleRate > 2 * kClock;
}

}  // namespace

std::uint64_t Synth::sampleAt(Tick tick) {
  return (tick * kClocksPerTick * kSamplesNum + kClocksDen - 1) / kClocksDen;
}

std::uint64_t Synth::finalBefore(Tick tick) {
  const std::int64_t first = sampleIndex(tick * kClocksPerTick);
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, first - kLookAhead + 1));
}

void Synth::change(Tick tick, std::uint32_t divisor) {
  changes_.push_back({tick * kClocksPerTick, divisor});
  findNextEvent();
}

void Synth::findNextEvent() {
  std::uint64_t clock = UINT64_MAX;
  if (!changes_.empty()) clock = std::max(changes_.front().clock, lastClock_);
  if (running_) clock = std::min(clock, nextEdge_);
  nextIndex_ = clock == UINT64_MAX ? INT64_MAX : sampleIndex(clock);
}

void Synth::processEvent() {
  if (!changes_.empty() && (!running_ || changes_.front().clock <= nextEdge_)) {
    const Change next = changes_.front();
    changes_.pop_front();
    lastClock_ = std::max(lastClock_, next.clock);
    applyChange(lastClock_, next.divisor);
  } else {
    lastClock_ = nextEdge_;
    edge(nextEdge_);
  }
  findNextEvent();
}

void Synth::applyChange(std::uint64_t clock, std::uint32_t divisor) {
  if (divisor == 0) {
    running_ = false;
    pending_ = 0;
    output(0, clock);
    return;
  }
  if (running_) {
    // A running channel takes a new count at the end of its half-cycle: no extra edge.
    pending_ = divisor;
    return;
  }
  divisor_ = divisor;
  pending_ = 0;
  startSquare(clock);
}

void Synth::startSquare(std::uint64_t clock) {
  running_ = audible(divisor_);
  if (!running_) {
    output(0, clock);
    return;
  }
  high_ = true;
  output(1, clock);
  nextEdge_ = clock + (divisor_ + 1) / 2;
}

void Synth::edge(std::uint64_t clock) {
  if (pending_ != 0) {
    divisor_ = pending_;
    pending_ = 0;
    if (!audible(divisor_)) {
      running_ = false;
      output(0, clock);
      return;
    }
  }
  // An odd count makes the high half one clock longer than the low half.
  high_ = !high_;
  output(high_ ? 1 : -1, clock);
  nextEdge_ = clock + (high_ ? (divisor_ + 1) / 2 : divisor_ / 2);
}

void Synth::output(int level, std::uint64_t clock) {
  if (level == level_) return;
  addStep(clock, static_cast<float>(level - level_) * kLevel);
  level_ = level;
}

void Synth::addStep(std::uint64_t clock, float size) {
  const std::uint64_t scaled = clock * kSamplesNum;
  const std::int64_t index = static_cast<std::int64_t>(scaled / kClocksDen);
  const std::uint64_t fraction = (scaled % kClocksDen) * kPhases;
  const std::size_t phase = fraction / kClocksDen;
  const float weight = static_cast<float>(fraction % kClocksDen) / kClocksDen;

  const std::int64_t first = index - kLookAhead + 1;
  const std::int64_t arrival = index + kLookAhead + 1;
  if (arrival <= position_) {
    settled_ += size;
    return;
  }
  const auto& row0 = stepTable().rows[phase];
  const auto& row1 = stepTable().rows[phase + 1];
  for (std::int64_t j = std::max<std::int64_t>(0, position_ - first); j < kTaps; ++j) {
    const float value = row0[j] + weight * (row1[j] - row0[j]);
    shapes_[static_cast<std::size_t>(first + j) & (kRing - 1)] += size * value;
  }
  arrivals_[static_cast<std::size_t>(arrival) & (kRing - 1)] += size;
}

void Synth::render(std::int16_t* out, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    while (nextIndex_ <= position_ + kLookAhead - 1) processEvent();
    const std::size_t slot = static_cast<std::size_t>(position_) & (kRing - 1);
    settled_ += arrivals_[slot];
    arrivals_[slot] = 0;
    const float value = settled_ + shapes_[slot];
    shapes_[slot] = 0;
    out[k] = static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
    ++position_;
  }
}

}  // namespace tupix
