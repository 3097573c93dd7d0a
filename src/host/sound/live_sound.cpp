/*
 * Drives one synthesiser forward under one lock: change() adds to its timeline, fill() takes
 * samples from it, and both use skipTo() to discard what nobody will hear.
 */
#include "host/sound/live_sound.h"

#include <algorithm>
#include <array>

namespace tupix {

void LiveSound::prepare() {
  std::lock_guard<std::mutex> lock(mutex_);
  synth();
}

Synth& LiveSound::synth() {
  if (!synth_) synth_.emplace();
  return *synth_;
}

void LiveSound::change(Tick tick, std::uint32_t divisor, bool playing) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stops short of the samples this change can still alter.
  if (!playing) skipTo(Synth::finalBefore(tick));
  synth().change(tick, divisor);
}

// The caller holds mutex_. Nothing happens if the position is already there or beyond.
void LiveSound::skipTo(std::uint64_t sample) {
  std::array<std::int16_t, 1024> scratch;
  while (synth().position() < sample) {
    std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(scratch.size(), sample - synth().position()));
    synth().render(scratch.data(), n);
  }
}

void LiveSound::fill(std::int64_t first, std::int16_t* out, std::size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint64_t start = static_cast<std::uint64_t>(std::max<std::int64_t>(first, 0));
  skipTo(start);
  // Samples already rendered cannot be had again: silence in their place.
  std::uint64_t position = synth().position();
  // With start 100, position 130 and count 50, 30 samples are silent and 20 rendered.
  std::size_t gone = static_cast<std::size_t>(
      std::min<std::uint64_t>(count, position > start ? position - start : 0));
  std::fill(out, out + gone, std::int16_t{0});
  synth().render(out + gone, count - gone);
}

}  // namespace tupix
