#pragma once

#include <cstdint>

#include "machine/host.h"
#include "machine/types.h"

namespace tupix {

// The PC speaker, fed by channel 2 of the 8253: off, or a square wave at 1193180 / divisor Hz.
// Every change goes to the host, which may make it heard or recorded.
class Speaker {
 public:
  static constexpr std::uint32_t kClock = 1193180;  // the 8253's input clock in Hz
  static constexpr std::uint32_t kMinDivisor = 2;
  static constexpr std::uint32_t kMaxDivisor = 65536;  // a count of 0 counts 65536

  explicit Speaker(Host& host) : host_(host) {}

  // Switched on (if off) with the channel loaded with `divisor`, at `tick`.
  void sound(Tick tick, std::uint32_t divisor);
  void off(Tick tick);

  bool on() const { return divisor_ != 0; }
  std::uint32_t divisor() const { return divisor_; }

 private:
  Host& host_;
  std::uint32_t divisor_ = 0;
};

}  // namespace tupix
