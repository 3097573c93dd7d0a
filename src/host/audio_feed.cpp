/*
 * Fills an output's sample buffers in step with the real-time clock and lays a beep over the
 * source's samples. The first fill after restart picks a start position; later ones continue from
 * next_ and jump only when the smoothed drift grows too large.
 */
#include "host/audio_feed.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tupix {

namespace {

constexpr std::int64_t kBeepSamples = RealClock::kSampleRate * 60 / 1000;
constexpr std::int64_t kBeepHalfPeriod = RealClock::kSampleRate / 1000 / 2;  // 1000 Hz
constexpr std::int16_t kBeepLevel = 6000;
// Requests come in bursts on some outputs; only a steady offset is corrected, by jumping.
constexpr double kDriftSmoothing = 0.1;
constexpr double kDriftLimit = 240;  // 5 ms

}  // namespace

void AudioFeed::restart(std::int64_t notAfter, std::int64_t maxCatchUp) {
  started_ = false;
  notAfter_ = notAfter;
  // A negative value would put the lower bound of the clamp in fill above its upper one.
  maxCatchUp_ = std::max<std::int64_t>(maxCatchUp, 0);
}

void AudioFeed::beep() {
  beepStart_ = clock_.sampleAt(std::chrono::steady_clock::now());
}

bool AudioFeed::beeping(std::int64_t index) const {
  std::int64_t start = beepStart_;
  return start >= 0 && index < start + kBeepSamples;
}

std::int64_t AudioFeed::fill(std::int16_t* out, std::size_t count) {
  std::int64_t due = clock_.sampleAt(std::chrono::steady_clock::now()) - latency_;
  if (!started_) {
    // With due at 10000 and a catch-up of 2000, a notAfter_ of 9000 starts there, while 5000 is
    // raised to 8000. offset_ keeps that chosen lag from counting as drift.
    next_ = std::clamp(notAfter_, due - maxCatchUp_, due);
    offset_ = due - next_;
    notAfter_ = INT64_MAX;
    drift_ = 0;
    started_ = true;
  } else {
    // A feed steadily 300 samples ahead moves drift_ to 30, 57, 81 and so on, passing 240 at the
    // sixteenth call.
    drift_ += kDriftSmoothing * (static_cast<double>(next_ + offset_ - due) - drift_);
    if (std::abs(drift_) > kDriftLimit) {
      next_ -= static_cast<std::int64_t>(std::lround(drift_));
      drift_ = 0;
    }
  }
  std::int64_t first = next_;
  next_ += static_cast<std::int64_t>(count);

  std::fill(out, out + count, std::int16_t{0});
  // Before tick 0 there is nothing to play.
  std::size_t skip = first < 0 ? static_cast<std::size_t>(std::min<std::int64_t>(
                                     -first, static_cast<std::int64_t>(count)))
                               : 0;
  // With first at -100 and 480 samples wanted, 100 stay silent and the source supplies 380 from
  // sample 0.
  if (source_ && skip < count)
    source_(first + static_cast<std::int64_t>(skip), out + skip, count - skip);

  std::int64_t beep = beepStart_;
  if (beep >= 0) {
    for (std::size_t i = 0; i < count; ++i) {
      std::int64_t at = first + static_cast<std::int64_t>(i) - beep;
      if (at < 0 || at >= kBeepSamples) continue;
      // The beep replaces the source's samples rather than mixing with them.
      out[i] = (at / kBeepHalfPeriod) % 2 == 0 ? kBeepLevel : -kBeepLevel;
    }
  }
  // Muting comes last, so the source and next_ keep advancing in silence.
  if (muted_) std::fill(out, out + count, std::int16_t{0});
  return first;
}

}  // namespace tupix
