#include "host/sdl/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "host/sdl/quiet_stderr.h"

namespace tupix {

namespace {

constexpr std::int64_t kBeepSamples = RealClock::kSampleRate * 60 / 1000;
constexpr std::int64_t kBeepHalfPeriod = RealClock::kSampleRate / 1000 / 2;  // 1000 Hz
constexpr std::int16_t kBeepLevel = 6000;
// Callbacks come in bursts on some drivers; only a steady offset is corrected, by jumping.
constexpr double kDriftSmoothing = 0.1;
constexpr double kDriftLimit = 240;  // 5 ms

}  // namespace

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
  want.freq = static_cast<int>(RealClock::kSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  started_ = false;
  device_ = SDL_OpenAudioDevice(device, 0, &want, &have, 0);
  if (device_ == 0) {
    error = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::close() {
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
  started_ = false;
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::setSource(SampleSource source) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  source_ = std::move(source);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::beep() {
  beepStart_ = clock_.sampleAt(std::chrono::steady_clock::now());
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOutput*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

void AudioOutput::fill(std::int16_t* out, std::size_t count) {
  std::int64_t due = clock_.sampleAt(std::chrono::steady_clock::now()) - kLatencySamples;
  if (!started_) {
    next_ = due;
    drift_ = 0;
    started_ = true;
  } else {
    drift_ += kDriftSmoothing * (static_cast<double>(next_ - due) - drift_);
    if (std::abs(drift_) > kDriftLimit) {
      next_ -= static_cast<std::int64_t>(std::lround(drift_));
      drift_ = 0;
    }
  }
  std::int64_t first = next_;
  next_ += static_cast<std::int64_t>(count);

  std::fill(out, out + count, std::int16_t{0});
  // Before tick 0 there is nothing to play.
  std::size_t skip = first < 0 ? static_cast<std::size_t>(std::min<std::int64_t>(
                                     -first, static_cast<std::int64_t>(count)))
                               : 0;
  if (source_ && skip < count)
    source_(first + static_cast<std::int64_t>(skip), out + skip, count - skip);

  std::int64_t beep = beepStart_;
  if (beep >= 0) {
    for (std::size_t i = 0; i < count; ++i) {
      std::int64_t at = first + static_cast<std::int64_t>(i) - beep;
      if (at < 0 || at >= kBeepSamples) continue;
      out[i] = (at / kBeepHalfPeriod) % 2 == 0 ? kBeepLevel : -kBeepLevel;
    }
  }
  if (muted_) std::fill(out, out + count, std::int16_t{0});
}

}  // namespace tupix
