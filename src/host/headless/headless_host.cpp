#include "host/headless/headless_host.h"

#include <algorithm>

#include "machine/program_end.h"

namespace tupix {

namespace {

Tick later(Tick since, Tick span) {
  return since + span < since ? kNever : since + span;
}

}  // namespace

HeadlessHost::HeadlessHost(std::vector<KeyToken> keys, Tick idleLimit, Recorder& recorder,
                           ModulePolicy modules)
    : script_(std::move(keys)),
      idleLimit_(idleLimit),
      recorder_(recorder),
      modules_(std::move(modules)) {}

void HeadlessHost::advanceTo(Tick tick, KeyboardBuffer& keys) {
  for (Tick at = script_.nextTick(); at != kNever && at <= tick; at = script_.nextTick()) {
    now_ = std::max(now_, at);
    script_.typeNext(keys, now_);  // a full buffer refuses it, as the BIOS does
  }
  now_ = std::max(now_, tick);
}

void HeadlessHost::endIfRequested() {
  if (!endRequest_ || !endRequest_->requested() || endThrown_) return;
  endThrown_ = true;
  throw ProgramEnd::exit(0);
}

void HeadlessHost::endIdle() {
  endThrown_ = true;
  throw ProgramEnd::idle();
}

void HeadlessHost::idle(KeyboardBuffer& keys, Tick until, Tick emptySince) {
  endIfRequested();
  lastPoll_ = now_;
  // An untimed key, or a timed one whose tick has come, is typed now; this poll still finds
  // nothing, the next one finds the key.
  if (script_.dueAtPoll(now_)) {
    script_.typeNext(keys, now_);
    return;
  }
  Tick idleEnd = kNever;
  if (script_.done()) {
    idleEnd = later(std::max(emptySince, script_.lastTyped()), idleLimit_);
    if (now_ >= idleEnd) endIdle();
  }
  Tick target = std::min({until, script_.nextTick(), idleEnd});
  if (target != kNever && target > now_) advanceTo(target, keys);
  lastPoll_ = now_;  // the program polled all along
}

void HeadlessHost::ended(const Cga& cga, const ProgramEnd& end) {
  (void)end;
  recorder_.screen(now_, cga, Recorder::Moment::End);
  recorder_.endSound(now_);
}

void HeadlessHost::sleepUntil(KeyboardBuffer& keys, Tick tick) {
  endIfRequested();
  // Timed keys are typed on the way. Once no timed key is ahead (none is left, or the next one
  // waits for a poll), nothing reaches a program that does not poll: the idle limit counts
  // from its last poll or the last key, whichever came later.
  while (true) {
    Tick key = script_.nextTick();
    Tick quietEnd = key != kNever || endThrown_
                        ? kNever
                        : later(std::max(lastPoll_, script_.lastTyped()), idleLimit_);
    if (key != kNever && key <= tick) {
      advanceTo(key, keys);
      continue;
    }
    if (quietEnd < tick) {
      advanceTo(quietEnd, keys);
      endIdle();
    }
    break;
  }
  advanceTo(tick, keys);
}

}  // namespace tupix
