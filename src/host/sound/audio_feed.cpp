#include "host/sound/audio_feed.h"

#include <algorithm>
#include <chrono>

#include "host/sound/synth.h"

namespace tupix {

namespace {

// A block may start up to this much later than due before the blocks are moved up.
constexpr std::int64_t kSlackLimit = 240;  // 5 ms
// Judged by the least lateness over this many samples, so that one late request moves
// nothing.
constexpr std::int64_t kSlackWindow = kSampleRate / 2;
// How far beyond the clock a block may reach before it is moved back.
constexpr std::int64_t kAheadTolerance = kSampleRate / 100;  // 10 ms
// Off by this much, the blocks are moved even while a sound plays.
constexpr std::int64_t kFarOff = kSampleRate / 4;

}  // namespace

void AudioFeed::beep() {
  beep_.start(clock_.sampleAt(std::chrono::steady_clock::now()));
}

std::int64_t AudioFeed::fill(std::int16_t* out, std::size_t count, bool quiet) {
  std::int64_t due = clock_.sampleAt(std::chrono::steady_clock::now()) - latency_;
  if (!started_) {
    next_ = due;
    leastSlack_ = INT64_MAX;
    windowLeft_ = kSlackWindow;
    started_ = true;
  }
  // How far behind its due time this block starts. Below 0, a change the program makes on time
  // would be heard late; well above, everything is heard later than it need be. Outputs ask in
  // bursts at first and their clocks drift from ours: the blocks are moved only where nothing
  // sounds, as a jump would be heard, unless they are far off.
  std::int64_t slack = due - next_;
  if (slack < 0 && (quiet || slack < -kFarOff)) {
    next_ = due;
    slack = 0;
  }
  // Whatever the output says of itself, nothing is rendered far ahead of what the program has
  // done: a block asked for much too early (an output that has just started or resumed) starts
  // earlier, and what was already rendered is silence. A little ahead only eats into the
  // latency's margin for late changes.
  std::int64_t latest = clock_.sampleAt(std::chrono::steady_clock::now()) - Synth::kLookAhead -
                        static_cast<std::int64_t>(count);
  if (next_ > latest + kAheadTolerance) {
    next_ = latest;
    slack = due - next_;
  }
  leastSlack_ = std::min(leastSlack_, slack);
  windowLeft_ -= static_cast<std::int64_t>(count);
  if (windowLeft_ <= 0) {
    if (leastSlack_ > kSlackLimit && (quiet || leastSlack_ > kFarOff)) next_ += leastSlack_;
    leastSlack_ = INT64_MAX;
    windowLeft_ = kSlackWindow;
  }
  std::int64_t first = next_;
  next_ += static_cast<std::int64_t>(count);

  std::fill(out, out + count, std::int16_t{0});
  // Before tick 0 there is nothing to play.
  std::size_t skip = first < 0 ? static_cast<std::size_t>(std::min<std::int64_t>(
                                     -first, static_cast<std::int64_t>(count)))
                               : 0;
  if (source_ && skip < count)
    source_(first + static_cast<std::int64_t>(skip), out + skip, count - skip);

  beep_.mix(first, out, count);
  if (muted_) std::fill(out, out + count, std::int16_t{0});
  return first;
}

}  // namespace tupix
