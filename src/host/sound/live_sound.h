#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "host/sound/synth.h"
#include "machine/types.h"

namespace tupix {

// The synthesiser shared between the program, which reports the speaker's changes, and a sound
// card that asks for samples from its own thread, a little behind the clock.
class LiveSound {
 public:
  // The speaker at `tick`. While nobody plays the samples (muted, no device), the sound up to
  // here is rendered away so that the timeline does not grow.
  void change(Tick tick, std::uint32_t divisor, bool playing);
  // Samples `first` to `first + count - 1`. Samples asked for again, or skipped over, are lost:
  // the card's clock leads.
  void fill(std::int64_t first, std::int16_t* out, std::size_t count);
  // Makes the synthesiser now, at a moment that suits the host: its tables take a while to
  // build (in a browser longer than the program takes to show its first picture). Otherwise
  // it is made when first needed.
  void prepare();

 private:
  void skipTo(std::uint64_t sample);
  Synth& synth();

  std::mutex mutex_;
  std::optional<Synth> synth_;
};

}  // namespace tupix
