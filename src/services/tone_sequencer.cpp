#include "services/tone_sequencer.h"

#include <algorithm>

#include "machine/timing.h"

namespace tupix {

namespace {

// The channel's count for a tone (the speaker holds it to the counts the channel takes). A
// silent tone loads a count whose square wave lies far above hearing, so that silence within a
// tune needs no switching of the speaker.
std::uint32_t divisorFor(unsigned frequency) {
  constexpr std::uint32_t kSilent = kMinDivisor;
  if (frequency == 0) return kSilent;
  return kTimerHz / frequency;
}

}  // namespace

ToneSequencer::~ToneSequencer() {
  if (active_) machine_.timer.unhook();
}

void ToneSequencer::catchUp(Tick now) {
  while (active_ && !held_ && end_ <= now) {
    if (count_ > 0)
      startNext(end_);
    else if (callerWaiting_)
      held_ = true;
    else {
      ranOut_ = end_;
      stop(end_);
    }
  }
}

Tick ToneSequencer::nextChange() const {
  return active_ && !held_ ? end_ : kNever;
}

void ToneSequencer::startNext(Tick at) {
  const Tone tone = queue_[head_];
  head_ = (head_ + 1) % kQueueSize;
  --count_;
  if (!active_) {
    active_ = true;
    machine_.timer.hook(*this);
  }
  held_ = false;
  machine_.speaker.sound(at, divisorFor(tone.frequency));
  end_ = at + tone.ticks;
  machine_.traceAt(at, trace::Tone{tone.frequency, tone.ticks});
}

void ToneSequencer::stop(Tick at) {
  active_ = false;
  held_ = false;
  head_ = 0;
  count_ = 0;
  machine_.speaker.off(at);
  machine_.timer.unhook();
}

void ToneSequencer::waitForToneEnd() {
  const Tick target = end_;
  machine_.host().sleepUntil(machine_.keyboard, target);
  machine_.resumedFrom(target);
  catchUp(machine_.now());
}

void ToneSequencer::startTone(Tone tone, MusicMode mode) {
  tone.ticks = std::min(tone.ticks, kMaxToneTicks);
  catchUp(machine_.now());
  if (mode == MusicMode::Foreground) {
    // Only this caller can end its own wait; should the host end the run meanwhile,
    // stopAll clears the flag.
    callerWaiting_ = true;
    while (count_ > 0 || (active_ && !held_)) waitForToneEnd();
  } else {
    while (count_ == kQueueSize) waitForToneEnd();
  }
  queue_[(head_ + count_) % kQueueSize] = tone;
  ++count_;
  // A caller that waited starts its tone at the tick the previous one ran out, however late
  // the host woke it; so does one whose work since its last wait began before the queue ran
  // dry (its work takes no time, however long the host took over it).
  if (held_) {
    startNext(end_);
  } else if (!active_) {
    const bool dryDuringWork = ranOut_ && *ranOut_ >= machine_.workStart();
    startNext(dryDuringWork ? *ranOut_ : machine_.now());
  }
  ranOut_.reset();
  callerWaiting_ = false;
}

void ToneSequencer::stopAll() {
  catchUp(machine_.now());
  callerWaiting_ = false;
  ranOut_.reset();
  if (active_) stop(machine_.now());
  head_ = 0;
  count_ = 0;
}

bool ToneSequencer::sounding() {
  catchUp(machine_.now());
  return active_;
}

std::size_t ToneSequencer::queued() {
  catchUp(machine_.now());
  return count_;
}

}  // namespace tupix
