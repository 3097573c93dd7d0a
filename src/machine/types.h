#pragma once

#include <cstdint>
#include <limits>

namespace tupix {

// Time is counted in sequencer ticks (kClocksPerTick / kTimerHz s, machine/timing.h) from the
// moment the machine was prepared.
using Tick = std::uint64_t;
inline constexpr Tick kNever = std::numeric_limits<Tick>::max();

// One key as the PC keyboard delivers it to the BIOS buffer.
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

}  // namespace tupix
