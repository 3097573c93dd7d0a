#pragma once

#include <cstddef>
#include <vector>

#include "host/end_request.h"
#include "host/key_names.h"
#include "host/recorder.h"
#include "machine/host.h"

namespace tupix {

// A host without window or real time: the clock is virtual and jumps, while the program waits,
// straight to the next thing that can change what it waits for; keys come from a key list.
class HeadlessHost : public Host {
 public:
  HeadlessHost(std::vector<KeyToken> keys, Tick idleLimit, Recorder& recorder);

  Tick now() const override { return now_; }
  void idle(KeyboardBuffer& keys, Tick until, Tick emptySince) override;
  void sleepUntil(KeyboardBuffer& keys, Tick tick) override;
  void trace(Tick tick, std::string_view event) override { recorder_.trace(tick, event); }
  void speaker(Tick tick, std::uint32_t divisor) override { recorder_.speaker(tick, divisor); }
  void screenWaiting(const Cga& cga) override { recorder_.dump(now_, cga); }
  void ended(const Cga& cga) override;

  bool allKeysTyped() const { return next_ == keys_.size(); }
  // A request to end (a signal) ends the run at its next wait, as Exit does.
  void endOn(const EndRequest& request) { endRequest_ = &request; }

 private:
  // Time reaches `tick`; timed keys are typed as their ticks pass.
  void advanceTo(Tick tick, KeyboardBuffer& keys);
  void type(KeyboardBuffer& keys);
  void endIfRequested();

  std::vector<KeyToken> keys_;
  std::size_t next_ = 0;
  Tick idleLimit_;
  Recorder& recorder_;
  Tick now_ = 0;
  Tick lastTyped_ = 0;
  const EndRequest* endRequest_ = nullptr;
  bool endThrown_ = false;
};

}  // namespace tupix
