/*
 * Runs an SDL audio device whose callback, on SDL's own thread, has the feed fill each buffer. The
 * feed is shared with that thread, so restart() and setSource() hold the device's lock while they
 * change it.
 */
#include "host/sdl/audio_output.h"

#include "host/sdl/quiet_stderr.h"
#include "machine/timing.h"

namespace tupix {

AudioOutput::~AudioOutput() {
  close();
}

bool AudioOutput::open(const char* device, std::string& error) {
  if (isOpen()) return true;
  QuietStderr quiet;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no sound: ") + SDL_GetError();
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Before the device exists, as no callback can run yet and no lock is needed.
  feed_.restart();
  // No format changes are allowed, so SDL converts where the hardware differs and the callback can
  // count on mono 16-bit samples.
  device_ = SDL_OpenAudioDevice(device, 0, &want, &have, 0);
  if (device_ == 0) {
    error = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  // SDL opens devices paused.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::close() {
  // Closing waits for a running callback, so the feed is no longer in use afterwards.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

bool AudioOutput::removed(SDL_AudioDeviceID which) {
  if (device_ == 0 || which != device_) return false;
  close();
  return true;
}

void AudioOutput::restart(const std::function<void()>& change) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  change();
  feed_.restart();
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::setSource(SampleSource source) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  feed_.setSource(std::move(source));
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOutput*>(self)->feed_.fill(
      reinterpret_cast<std::int16_t*>(stream),
      static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace tupix
