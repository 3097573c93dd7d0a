#include "host/headless/headless_host.h"

#include <algorithm>

#include "machine/program_end.h"

namespace tupix {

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
  ProgramEnd end;
  end.kind = ProgramEnd::Kind::Exit;
  end.status = 0;
  throw end;
}

void HeadlessHost::idle(KeyboardBuffer& keys, Tick until, Tick emptySince) {
  endIfRequested();
  // An untimed key, or a timed one whose tick has come, is typed now; this poll still finds
  // nothing, the next one finds the key.
  if (script_.dueAtPoll(now_)) {
    script_.typeNext(keys, now_);
    return;
  }
  Tick idleEnd = kNever;
  if (script_.done()) {
    Tick since = std::max(emptySince, script_.lastTyped());
    idleEnd = since + idleLimit_ < since ? kNever : since + idleLimit_;
    if (now_ >= idleEnd) {
      ProgramEnd end;
      end.kind = ProgramEnd::Kind::Idle;
      throw end;
    }
  }
  Tick target = std::min({until, script_.nextTick(), idleEnd});
  if (target != kNever && target > now_) advanceTo(target, keys);
}

void HeadlessHost::ended(const Cga& cga, const ProgramEnd& end) {
  (void)end;
  recorder_.dump(now_, cga);
  std::string error;
  if (!recorder_.endSound(now_, error)) warn(error);
}

void HeadlessHost::sleepUntil(KeyboardBuffer& keys, Tick tick) {
  endIfRequested();
  advanceTo(tick, keys);
}

}  // namespace tupix
