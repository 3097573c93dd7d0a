#pragma once

#include <vector>

#include "host/keys/key_names.h"
#include "host/keys/key_script.h"
#include "host/modules/module_policy.h"
#include "host/record/recorder.h"
#include "host/signals/end_request.h"
#include "machine/host.h"

namespace tupix {

// A host without window or real time: the clock is virtual and jumps, while the program waits,
// straight to the next thing that can change what it waits for; keys come from a key list. Once
// every key is typed, the run ends when the program has polled an empty keyboard, or has gone
// without polling at all, for the idle limit: a headless run never runs forever.
class HeadlessHost : public Host {
 public:
  HeadlessHost(std::vector<KeyToken> keys, Tick idleLimit, Recorder& recorder,
               ModulePolicy modules = ModulePolicy());

  Tick now() const override { return now_; }
  void idle(KeyboardBuffer& keys, Tick until, Tick emptySince) override;
  void keyTaken() override { lastPoll_ = now_; }
  void sleepUntil(KeyboardBuffer& keys, Tick tick) override;
  void trace(Tick tick, std::string_view event) override { recorder_.trace(tick, event); }
  void speaker(Tick tick, std::uint32_t divisor) override { recorder_.speaker(tick, divisor); }
  void screenWaiting(const Cga& cga) override {
    recorder_.screen(now_, cga, Recorder::Moment::Wait);
  }
  void ended(const Cga& cga, const ProgramEnd& end) override;
  ModuleRoute routeModule(const std::filesystem::path& file, bool dosProgram) override {
    return modules_.route(file, dosProgram);
  }

  bool allKeysTyped() const { return script_.done(); }
  // A request to end (a signal) ends the run at its next wait, as Exit does.
  void endOn(const EndRequest& request) { endRequest_ = &request; }

 private:
  // Time reaches `tick`; timed keys are typed as their ticks pass.
  void advanceTo(Tick tick, KeyboardBuffer& keys);
  void endIfRequested();
  [[noreturn]] void endIdle();

  KeyScript script_;
  Tick idleLimit_;
  Recorder& recorder_;
  ModulePolicy modules_;
  Tick now_ = 0;
  Tick lastPoll_ = 0;
  const EndRequest* endRequest_ = nullptr;
  bool endThrown_ = false;
};

}  // namespace tupix
