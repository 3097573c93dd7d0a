#include "host/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace tupix {

namespace {

// Sample position of clock c: c * kSampleRate / kTimerHz, reduced.
constexpr std::uint64_t kSamplesNum = kSampleRate / std::gcd(kSampleRate, kTimerHz);
constexpr std::uint64_t kClocksDen = kTimerHz / std::gcd(kSampleRate, kTimerHz);

constexpr int kTaps = 2 * Synth::kLookAhead;  // samples that one band-limited step spans
constexpr int kPhases = 256;  // sub-sample positions of a step, interpolated between

// The band-limited step: the integral of a Kaiser-windowed sinc low-pass whose stop band starts
// at half the sample rate (about 80 dB down there), tabulated at kTaps samples for each
// sub-sample phase. Row p, column j is the step's value at sample offset
// j - kTaps/2 + 1 - p/kPhases from the edge; `slopes` holds each row's difference to the next,
// for interpolation between phases. Each row is padded with kPad zeros in front and kPad ones
// behind, so that a step can be added from a multiple of four samples on: stores that line up
// with those of the steps before it, which keeps the processor's store forwarding working.
constexpr int kPad = 4;
constexpr int kRow = kPad + kTaps + kPad;
struct StepTable {
  std::array<std::array<float, kRow>, kPhases + 1> rows;
  std::array<std::array<float, kRow>, kPhases> slopes;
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
  for (int p = 0; p <= kPhases; ++p) {
    table.rows[p].fill(1.0f);
    std::fill_n(table.rows[p].begin(), kPad, 0.0f);
    for (int j = 0; j < kTaps; ++j)
      table.rows[p][kPad + j] =
          static_cast<float>(integral[((j + 1) * kPhases - p) * kSub] / integral[kPoints]);
  }
  for (int p = 0; p < kPhases; ++p)
    for (int j = 0; j < kRow; ++j) table.slopes[p][j] = table.rows[p + 1][j] - table.rows[p][j];
  return table;
}

const StepTable& stepTable() {
  static const StepTable table = buildStepTable();
  return table;
}

// The usual case of a step: a fixed run from a multiple of four samples on, which the compiler
// vectorises.
void addShape(float* __restrict to, const float* __restrict row, const float* __restrict slope,
              float size, float weight) {
  for (int j = 0; j < kTaps + kPad; ++j) to[j] += size * (row[j] + weight * slope[j]);
}

std::int64_t sampleIndex(std::uint64_t clock) {
  return static_cast<std::int64_t>(clock * kSamplesNum / kClocksDen);
}

}  // namespace

bool Synth::audible(std::uint32_t divisor) {
  // A square wave above half the sample rate has nothing left once band-limited.
  return std::uint64_t{divisor} * kSampleRate > 2 * std::uint64_t{kTimerHz};
}

Synth::Synth() : steps_(stepTable().rows[0].data()), slopes_(stepTable().slopes[0].data()) {}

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
  const float weight = static_cast<float>(fraction % kClocksDen) * (1.0f / kClocksDen);

  const std::int64_t first = index - kLookAhead + 1;
  const float* row = steps_ + phase * kRow + kPad;
  const float* slope = slopes_ + phase * kRow + kPad;
  if (first >= position_) {
    // The window base and the output position are multiples of four apart.
    const std::int64_t shift = first & 3;
    const std::int64_t aligned = first - shift;
    addShape(shapes_.data() + (aligned - base_), row - shift, slope - shift, size, weight);
    arrivals_[static_cast<std::size_t>(aligned + kTaps + kPad - base_)] += size;
    return;
  }
  // A change that came late: what is already out stays out.
  const std::int64_t arrival = first + kTaps;
  if (arrival <= position_) {
    settled_ += size;
    return;
  }
  for (std::int64_t j = position_ - first; j < kTaps; ++j)
    shapes_[static_cast<std::size_t>(first - base_ + j)] += size * (row[j] + weight * slope[j]);
  arrivals_[static_cast<std::size_t>(arrival - base_)] += size;
}

void Synth::slide() {
  for (auto* buffer : {&shapes_, &arrivals_}) {
    std::copy(buffer->begin() + kWindow, buffer->end(), buffer->begin());
    std::fill(buffer->begin() + kWindow, buffer->end(), 0.0f);
  }
  base_ += kWindow;
}

void Synth::render(std::int16_t* out, std::size_t count) {
  while (count > 0) {
    if (position_ - base_ == kWindow) slide();
    while (nextIndex_ <= position_ + kLookAhead - 1) processEvent();
    // Samples up to the next event or the end of the window need no further look at events.
    const std::int64_t quiet = std::min(nextIndex_ - (kLookAhead - 1) - position_,
                                        static_cast<std::int64_t>(kWindow) - (position_ - base_));
    const auto run = static_cast<std::size_t>(std::min<std::int64_t>(
        quiet, static_cast<std::int64_t>(std::min<std::uint64_t>(count, INT64_MAX))));
    const auto first = static_cast<std::size_t>(position_ - base_);
    for (std::size_t k = 0; k < run; ++k) {
      const std::size_t slot = first + k;
      settled_ += arrivals_[slot];
      arrivals_[slot] = 0;
      const float value = std::clamp(settled_ + shapes_[slot], -32768.0f, 32767.0f);
      shapes_[slot] = 0;
      out[k] = static_cast<std::int16_t>(value + (value < 0 ? -0.5f : 0.5f));
    }
    out += run;
    count -= run;
    position_ += static_cast<std::int64_t>(run);
  }
}

}  // namespace tupix
