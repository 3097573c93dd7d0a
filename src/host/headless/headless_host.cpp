#include "host/headless/headless_host.h"

#include <algorithm>

#include "machine/program_end.h"

namespace tupix {

HeadlessHost::HeadlessHost(std::vector<KeyToken> keys, Tick idleLimit, Recorder& recorder)
    : keys_(std::move(keys)), idleLimit_(idleLimit), recorder_(recorder) {}

void HeadlessHost::type(KeyboardBuffer& keys) {
  const KeyToken& token = keys_[next_++];
  lastTyped_ = now_;
  if (token.ctrlBreak)
    keys.ctrlBreak();
  else
    keys.push(token.key);  // a full buffer refuses it, as the BIOS does
}

void HeadlessHost::advanceTo(Tick tick, KeyboardBuffer& keys) {
  while (next_ < keys_.size() && keys_[next_].at != kNever && keys_[next_].at <= tick) {
    now_ = std::max(now_, keys_[next_].at);
    type(keys);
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
  if (next_ < keys_.size() && (keys_[next_].at == kNever || keys_[next_].at <= now_)) {
    type(keys);
    return;
  }
  Tick idleEnd = kNever;
  if (allKeysTyped()) {
    Tick since = std::max(emptySince, lastTyped_);
    idleEnd = since + idleLimit_ < since ? kNever : since + idleLimit_;
    if (now_ >= idleEnd) {
      ProgramEnd end;
      end.kind = ProgramEnd::Kind::Idle;
      throw end;
    }
  }
  Tick nextKey = next_ < keys_.size() ? keys_[next_].at : kNever;
  Tick target = std::min({until, nextKey, idleEnd});
  if (target != kNever && target > now_) advanceTo(target, keys);
}

void HeadlessHost::ended(const Cga& cga) {
  recorder_.dump(now_, cga);
  std::string error;
  if (!recorder_.endSound(now_, error)) warn(error);
}

void HeadlessHost::sleepUntil(KeyboardBuffer& keys, Tick tick) {
  endIfRequested();
  advanceTo(tick, keys);
}

}  // namespace tupix
