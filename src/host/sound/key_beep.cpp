/*
 * Computes the beep from its start index alone, so blocks of any size join without a break; a
 * negative start means none.
 */
#include "host/sound/key_beep.h"

#include "machine/timing.h"

namespace tupix {

namespace {

constexpr std::int64_t kBeepSamples = kSampleRate * 60 / 1000;
constexpr std::int64_t kHalfPeriod = kSampleRate / 1000 / 2;  // 1000 Hz
constexpr std::int16_t kLevel = 6000;

}  // namespace

bool KeyBeep::soundsAt(std::int64_t index) const {
  std::int64_t start = start_;
  return start >= 0 && index < start + kBeepSamples;
}

std::int64_t KeyBeep::end() const {
  std::int64_t start = start_;
  return start >= 0 ? start + kBeepSamples : 0;
}

void KeyBeep::mix(std::int64_t first, std::int16_t* out, std::size_t count) const {
  // Read once: a start() on another thread cannot split this block.
  std::int64_t start = start_;
  if (start < 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    std::int64_t at = first + static_cast<std::int64_t>(i) - start;
    if (at < 0 || at >= kBeepSamples) continue;
    // At 48 kHz kHalfPeriod is 24: offsets 0 to 23 give 6000, 24 to 47 give -6000.
    out[i] = (at / kHalfPeriod) % 2 == 0 ? kLevel : -kLevel;
  }
}

}  // namespace tupix
