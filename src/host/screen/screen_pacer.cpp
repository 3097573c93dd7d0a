/*
 * Decides when a screen is due to be drawn again and renders it on request, by comparing the
 * adapter's generation and the blink phases with those recorded at the last render. After
 * attach(), a host asks due() how long it may sleep, takes the picture from frameDue() and reports
 * its cost to shown(), which the next due() weighs against the limit.
 */
#include "host/screen/screen_pacer.h"

#include <algorithm>

namespace tupix {

namespace {

std::int64_t framesSince(ScreenPacer::Time start, ScreenPacer::Time time) {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time - start).count();
  return nanos < 0 ? 0 : nanos * ScreenPacer::kFramesPerSecond / 1000000000;
}

// Rounds up, so that framesSince() of the result gives `frame` again: frame 8 is 133333334 ns,
// while 133333333 would still count as frame 7, before the phase flips.
ScreenPacer::Time frameTime(ScreenPacer::Time start, std::int64_t frame) {
  constexpr std::int64_t kRate = ScreenPacer::kFramesPerSecond;
  return start + std::chrono::nanoseconds((frame * 1000000000 + kRate - 1) / kRate);
}

}  // namespace

void ScreenPacer::attach(const Cga& cga, Time start) {
  cga_ = &cga;
  start_ = start;
  // No cached blinking or shown picture of an earlier adapter may pass for this one's.
  shownGeneration_ = blinkCheckedGeneration_ = ~std::uint64_t{0};
  windowChanged_ = true;
}

ScreenPacer::Blinking ScreenPacer::blinking() {
  if (cga_->generation() == blinkCheckedGeneration_) return blinking_;
  blinkCheckedGeneration_ = cga_->generation();
  blinking_ = Blinking{};
  if (!cga_->isText()) return blinking_;
  blinking_.cursor = cga_->cursorVisible();
  int page = cga_->visualPage();
  for (int row = 0; row < Cga::kRows && !blinking_.text; ++row)
    for (int column = 0; column < cga_->columns() && !blinking_.text; ++column)
      blinking_.text = (cga_->cell(page, row, column).attribute & 0x80) != 0;
  return blinking_;
}

RenderOptions ScreenPacer::wanted(Time time) {
  Blinking blinks = blinking();
  std::int64_t frame = framesSince(start_, time);
  RenderOptions options;
  options.showCursor = true;
  // A phase that shows nothing is held still, so that it asks for no frames.
  options.cursorOn = !blinks.cursor || (frame / kCursorFrames) % 2 == 0;
  options.blinkOn = !blinks.text || (frame / kTextFrames) % 2 == 0;
  return options;
}

bool ScreenPacer::differs(const RenderOptions& want) const {
  return windowChanged_ || cga_->generation() != shownGeneration_ ||
         want.cursorOn != shownOptions_.cursorOn || want.blinkOn != shownOptions_.blinkOn;
}

ScreenPacer::Time ScreenPacer::due(Time time, Time limit) {
  if (!cga_) return kNoDeadline;
  Time next = kNoDeadline;
  if (differs(wanted(time))) {
    if (unshownSince_ == kNoDeadline) unshownSince_ = time;
    next = std::max(time, lastPresent_ + frameInterval_);
  } else {
    Blinking blinks = blinking();
    if (!blinks.cursor && !blinks.text) return kNoDeadline;
    // The text period is twice the cursor's, so the cursor's steps meet the text's flips too: from
    // frame 13 the next is 16.
    std::int64_t period = blinks.cursor ? kCursorFrames : kTextFrames;
    next = frameTime(start_, (framesSince(start_, time) / period + 1) * period);
  }
  if (limit != kNoDeadline && next + presentCost_ > limit) {
    if (unshownSince_ == kNoDeadline) return kNoDeadline;  // a blink can skip a turn
    // Counted from the first call that saw the change, so repeated calls do not push the moment
    // further away.
    next = std::max(next, unshownSince_ + kLongestHold);
  }
  return next;
}

const Frame* ScreenPacer::frameDue(Time time, Time limit) {
  if (due(time, limit) > time) return nullptr;
  return frameNow(time);
}

const Frame* ScreenPacer::frameNow(Time time) {
  if (!cga_) return nullptr;
  RenderOptions want = wanted(time);
  render(*cga_, want, frame_);
  shownGeneration_ = cga_->generation();
  shownOptions_ = want;
  windowChanged_ = false;
  lastPresent_ = time;
  unshownSince_ = kNoDeadline;
  // Points into this object: the next render overwrites it.
  return &frame_;
}

void ScreenPacer::shown(Duration cost) {
  // An average of the last few frames, so that one slow frame does not hold the next back.
  presentCost_ = (presentCost_ * 3 + cost) / 4;
}

}  // namespace tupix
