/*
 * Runs the program's waits on the real clock and fits the host's other work into them. Both waits
 * first take input and check for an asked end, then show frames and type listed keys that are due,
 * and sleep until the nearest deadline. Machine ticks are turned into clock times, so that they
 * compare with the pacer's frame times. An asked end leaves a wait as a thrown ProgramEnd, so
 * callers must let it pass.
 */
#include "host/live/live_core.h"

#include <algorithm>
#include <utility>

#include "host/text/shown_text.h"
#include "machine/program_end.h"
#include "machine/render.h"

namespace tupix {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

LiveCore::LiveCore(LivePlatform& platform, std::chrono::nanoseconds frameInterval,
                   std::vector<KeyToken> keys)
    : platform_(platform), pacer_(frameInterval), script_(std::move(keys)) {}

void LiveCore::idle(KeyboardBuffer& keys, Tick until) {
  platform_.takeInput(keys);
  endIfAsked();
  Time limit = until == kNever ? kNoDeadline : clock_.timeOf(until);
  presentIfDue(limit);
  // A key just typed or already in the buffer ends the poll before any sleep, so the program can
  // read it at once.
  if (typeFromList(keys, true) || !keys.empty()) return;
  platform_.resting();
  // With the tick 40 ms away, a listed key 25 ms and a frame 16 ms, this sleeps 16 ms at most; the
  // frame itself is shown by the next call.
  wait(keys, std::min({limit, nextListKey(), presentationDue(limit)}));
  endIfAsked();
  typeFromList(keys, false);
}

void LiveCore::sleepUntil(KeyboardBuffer& keys, Tick tick) {
  Time target = clock_.timeOf(tick);
  // The host keeps answering while a tone runs out.
  while (true) {
    platform_.takeInput(keys);
    endIfAsked();
    typeFromList(keys, false);
    // Tested after the input, so even a tick already past gets one round of input, end check and
    // listed keys.
    if (clock_.now() >= tick) break;
    presentIfDue(target);
    wait(keys, std::min({target, nextListKey(), presentationDue(target)}));
  }
}

void LiveCore::type(KeyboardBuffer& keys, const Typed& typed) {
  if (typeInto(keys, typed) > 0) platform_.beep();  // the BIOS refuses a 16th keystroke
}

void LiveCore::act(HostAction action) {
  switch (action) {
    case HostAction::ToggleFullscreen:
      platform_.toggleFullscreen();
      break;
    case HostAction::Screenshot:
      screenshot();
      break;
    case HostAction::ToggleMute:
      toggleMute();
      break;
    case HostAction::CopyText:
      copyText();
      break;
    case HostAction::None:
      break;
  }
}

void LiveCore::toggleMute() {
  platform_.setMuted(!platform_.muted());
}

void LiveCore::screenshot() {
  if (!pacer_.attached()) return;
  // What the user sees, blink phases and all, at the native size.
  Frame shot;
  render(*pacer_.cga(), pacer_.shownOptions(), shot);
  platform_.saveScreenshot(shot);
}

void LiveCore::copyText() {
  if (pacer_.attached()) platform_.copyText(shownText(*pacer_.cga()));
}

bool LiveCore::typeFromList(KeyboardBuffer& keys, bool atPoll) {
  std::size_t refused = 0;
  std::size_t typed = script_.typeDue(keys, clock_.now(), atPoll, refused);
  if (refused > 0) platform_.beep();
  return typed > 0;
}

LiveCore::Time LiveCore::nextListKey() const {
  Tick at = script_.nextTick();
  return at == kNever ? kNoDeadline : clock_.timeOf(at);
}

void LiveCore::wait(KeyboardBuffer& keys, Time deadline) {
  // A deadline already past returns without taking input; sleepUntil takes it on its next round,
  // idle on its next call.
  if (deadline != kNoDeadline && deadline <= Clock::now()) return;
  platform_.waitUntil(deadline);
  platform_.takeInput(keys);
}

void LiveCore::endIfAsked() {
  if (endThrown_) return;
  std::optional<int> status = platform_.endAsked();
  if (!status) return;
  // Set before the throw, so that later waits neither ask the platform nor throw again.
  endThrown_ = true;
  throw ProgramEnd::exit(*status);
}

LiveCore::Time LiveCore::presentationDue(Time limit) {
  return pacer_.due(Clock::now(), limit);
}

void LiveCore::presentIfDue(Time limit) {
  if (!platform_.canShow()) return;
  Time time = Clock::now();
  const Frame* frame = pacer_.frameDue(time, limit);
  if (frame) show(*frame, time);
}

void LiveCore::presentNow() {
  Time time = Clock::now();
  const Frame* frame = pacer_.frameNow(time);
  if (frame && platform_.canShow()) show(*frame, time);
}

// `since` is read before the pacer is asked for the frame, so the cost includes that work too.
void LiveCore::show(const Frame& frame, Time since) {
  platform_.show(frame);
  // What the program pays for a frame: the pacer holds frames back by it.
  pacer_.shown(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since));
}

}  // namespace tupix
