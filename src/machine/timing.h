#pragma once

#include <algorithm>
#include <cstdint>

namespace tupix {

// The 8253 timer's input clock in Hz: the machine's times and pitches are counted in it.
inline constexpr std::uint32_t kTimerHz = 1193180;

// A sequencer tick, the unit of Tick, is this many input clocks (2048 / 1193180 s, about
// 1.7164 ms): the rate the program sets channel 0 to while its music plays.
inline constexpr std::uint32_t kClocksPerTick = 2048;

// The counts that channel 2 takes for the speaker's square wave of kTimerHz / divisor Hz. A
// count of 0 counts 65536; a count of 1 makes no wave.
inline constexpr std::uint32_t kMinDivisor = 2;
inline constexpr std::uint32_t kMaxDivisor = 65536;
constexpr std::uint32_t channelDivisor(std::uint32_t divisor) {
  return std::clamp(divisor, kMinDivisor, kMaxDivisor);
}

// Every host turns the speaker into samples at this rate, and measures live sound in them.
inline constexpr std::uint32_t kSampleRate = 48000;

}  // namespace tupix
