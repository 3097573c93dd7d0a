#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "host/sound/audio_feed.h"
#include "host/sound/real_clock.h"

namespace tupix {

// The sound card: plays the samples of a source a fixed latency behind the clock (see
// AudioFeed) from SDL's audio thread. Without a device (muted from the start, none present, or
// failing) nothing plays and nothing else changes.
class AudioOutput {
 public:
  static constexpr int kBufferSamples = 480;  // 10 ms a callback
  // How far the samples written lag behind the clock: time for the program to record a change
  // before its samples are due.
  static constexpr std::int64_t kLatencySamples = 960;  // 20 ms

  explicit AudioOutput(const RealClock& clock) : feed_(clock, kLatencySamples) {}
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
  void setMuted(bool muted) { feed_.setMuted(muted); }
  bool muted() const { return feed_.muted(); }

  // The keyboard's short beep, starting now: the BIOS refusing a keystroke.
  void beep() { feed_.beep(); }

 private:
  static void callback(void* self, Uint8* stream, int bytes);

  AudioFeed feed_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace tupix
