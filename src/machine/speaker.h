#pragma once

#include <cstdint>

#include "machine/host.h"
#include "machine/timing.h"
#include "machine/types.h"

namespace tupix {

// The PC speaker, fed by channel 2 of the 8253: off, or a square wave at kTimerHz / divisor Hz.
// Every change goes to the host, which may make it heard or recorded.
class Speaker {
 public:
  explicit Speaker(Host& host) : host_(host) {}

  // Switched on (if off) with the channel loaded with `divisor`, held to the counts the
  // channel takes (channelDivisor), at `tick`.
  void sound(Tick tick, std::uint32_t divisor);
  void off(Tick tick);

 private:
  Host& host_;
  std::uint32_t divisor_ = 0;
};

}  // namespace tupix
