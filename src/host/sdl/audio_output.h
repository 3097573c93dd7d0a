#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/real_clock.h"

namespace tupix {

// What the speaker plays: writes `count` samples (48 kHz, signed 16-bit, mono) starting at
// sample index `first`, where index 0 is the start of tick 0. Called on the audio thread,
// always with `first` >= 0 and with ranges that follow each other except after a resync.
using SampleSource = std::function<void(std::int64_t first, std::int16_t* out, std::size_t count)>;

// The sound card: plays the samples of a source a fixed latency behind the clock, so that a
// change the program makes at tick T is heard as if at T, however the device's callbacks
// fall. Without a device (muted from the start, none present, or failing) nothing plays and
// nothing else changes.
class AudioOutput {
 public:
  static constexpr int kBufferSamples = 480;  // 10 ms a callback
  // How far the samples written lag behind the clock: time for the program to record a change
  // before its samples are due.
  static constexpr std::int64_t kLatencySamples = 960;  // 20 ms

  explicit AudioOutput(const RealClock& clock) : clock_(clock) {}
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens a device (nullptr: the default one) and starts playing. False, with the reason,
  // when there is none.
  bool open(const char* device, std::string& error);
  void close();
  bool isOpen() const { return device_ != 0; }
  // SDL reports device `which` removed or failed: true, and closed, when it is this one's.
  bool removed(SDL_AudioDeviceID which);

  // Runs `change` (a restart of the clock) while no callback runs, and plays on from the
  // clock's new position.
  void restart(const std::function<void()>& change);

  void setSource(SampleSource source);
  void setMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

  // The keyboard's short beep, starting now: the BIOS refusing a keystroke.
  void beep();

 private:
  static void callback(void* self, Uint8* stream, int bytes);
  void fill(std::int16_t* out, std::size_t count);

  const RealClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  SampleSource source_;
  std::atomic<bool> muted_{false};
  std::atomic<std::int64_t> beepStart_{-1};

  // Audio thread only.
  bool started_ = false;
  std::int64_t next_ = 0;
  double drift_ = 0;
};

}  // namespace tupix
