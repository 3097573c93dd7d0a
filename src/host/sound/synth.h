#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "machine/timing.h"
#include "machine/types.h"

namespace tupix {

// Turns the speaker's timeline into sound: the square wave that the 8253 makes at
// kTimerHz / divisor Hz, band-limited so that no harmonic above half the sample rate folds back,
// and silence while the speaker is off or its wave lies above hearing. Each edge of the wave is
// a band-limited step placed at its exact time, so pitch and timing hold to the 8253's clock.
//
// Sample n is the sound n / kSampleRate s after tick 0. Samples are rendered one range after
// another; a sample depends on the timeline up to kLookAhead samples beyond it, so a host that
// plays live renders at least that far behind its clock (see finalBefore).
class Synth {
 public:
  static constexpr int kLookAhead = 32;
  // Amplitude of the square wave, a quarter of full scale: room for the edges' ringing.
  static constexpr float kLevel = 8192.0f;

  Synth();

  // The speaker at `tick`: on at `divisor`, or off (0). Changes come in tick order; one at a
  // tick whose sound is already rendered takes effect as early as it still can.
  void change(Tick tick, std::uint32_t divisor);
  // The next `count` samples.
  void render(std::int16_t* out, std::size_t count);
  std::uint64_t position() const { return position_; }

  // Whether the speaker at `divisor` (0: off) makes any sound that the output can carry.
  static bool audible(std::uint32_t divisor);
  // The first sample at or after `tick`.
  static std::uint64_t sampleAt(Tick tick);
  // How many samples, from the first, are final once every change before `tick` is known.
  static std::uint64_t finalBefore(Tick tick);

 private:
  static constexpr int kTaps = 2 * kLookAhead;  // samples that one band-limited step spans
  static constexpr std::size_t kWindow = 128;   // samples kept ahead: > kTaps + 1

  struct Change {
    std::uint64_t clock;  // in 8253 input clocks since tick 0
    std::uint32_t divisor;
  };

  void processEvent();
  void applyChange(std::uint64_t clock, std::uint32_t divisor);
  void edge(std::uint64_t clock);
  void startSquare(std::uint64_t clock);
  void output(int level, std::uint64_t clock);
  void addStep(std::uint64_t clock, float size);
  void findNextEvent();
  void slide();

  // The band-limited step's table, shared by all: values and slopes per sub-sample phase.
  const float* steps_;
  const float* slopes_;
  std::deque<Change> changes_;
  std::uint64_t lastClock_ = 0;         // of the last event taken
  std::int64_t nextIndex_ = INT64_MAX;  // sample index of the next event

  // The 8253 and the speaker.
  bool running_ = false;  // edges come: on, and the wave is audible
  std::uint32_t divisor_ = 0;
  std::uint32_t pending_ = 0;  // a new count, taken at the next edge
  bool high_ = false;
  std::uint64_t nextEdge_ = 0;
  int level_ = 0;  // -1, 0 or 1: the wave before band-limiting

  // The output: steps that have passed completely, plus the shapes of those still under way,
  // kept for the samples from base_ on (slid back by kWindow as the output passes kWindow).
  std::int64_t position_ = 0;
  std::int64_t base_ = 0;
  float settled_ = 0;
  alignas(16) std::array<float, 2 * kWindow> shapes_{};
  std::array<float, 2 * kWindow> arrivals_{};
};

}  // namespace tupix
