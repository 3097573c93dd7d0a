#include "host/sound/sound_stream.h"

#include <algorithm>

#include "host/sound/synth.h"

namespace tupix {

void SoundStream::speaker(Tick tick, std::uint32_t divisor) {
  bool was = Synth::audible(divisor_);
  bool now = Synth::audible(divisor);
  divisor_ = divisor;
  auto from = static_cast<std::int64_t>(Synth::finalBefore(tick));
  if (waiting_ && from > soundFrom_ + kLateStart) waiting_ = false;
  // Samples that no stream will take are passed over up to the change.
  sound_.change(tick, divisor, live_ || waiting_);
  if (now && !was && !live_ && !muted_) startWaiting(from);
  if (was && !now) quietFrom_ = static_cast<std::int64_t>(Synth::sampleAt(tick));
}

void SoundStream::beep(Tick tick) {
  // Whole, if the samples of its tick have gone to the output already.
  auto at = static_cast<std::int64_t>(Synth::sampleAt(tick));
  if (live_) at = std::max(at, renderedTo_);
  beep_.start(at);
  if (!live_ && !muted_ && !waiting_) startWaiting(at);
}

void SoundStream::startWaiting(std::int64_t from) {
  soundFrom_ = from;
  waiting_ = true;
}

void SoundStream::setMuted(bool muted) {
  muted_ = muted;
  if (!muted) return;
  live_ = false;
  waiting_ = false;
}

std::optional<SoundStream::Block> SoundStream::next(Tick now, Tick until,
                                                    std::vector<std::int16_t>& out) {
  const auto end = static_cast<std::int64_t>(Synth::finalBefore(until));
  bool starting = false;
  if (!live_) {
    // A sound that started a while before (sound turned on again, an output that has just
    // come) is joined where it is now. Judged by the clock, not by `until`: a program a little
    // late, asked ahead of the clock, still has its tone's start heard.
    const auto present = std::min(static_cast<std::int64_t>(Synth::finalBefore(now)), end);
    bool whole = waiting_ && soundFrom_ >= present - kLateStart;
    waiting_ = false;
    if (muted_ || !(whole || Synth::audible(divisor_) || beep_.soundsAt(end))) return std::nullopt;
    live_ = starting = true;
    renderedTo_ = std::max(renderedTo_, whole ? soundFrom_ : present);
  }
  Block block{renderedTo_, starting};
  auto count = static_cast<std::size_t>(std::max<std::int64_t>(end - renderedTo_, 0));
  out.resize(count);
  if (count > 0) {
    sound_.fill(renderedTo_, out.data(), count);
    beep_.mix(renderedTo_, out.data(), count);
    renderedTo_ = end;
  }
  if (!Synth::audible(divisor_) && renderedTo_ >= std::max(quietFrom_, beep_.end()) + kQuietEnd)
    live_ = false;
  if (count == 0 && !starting) return std::nullopt;
  return block;
}

}  // namespace tupix
