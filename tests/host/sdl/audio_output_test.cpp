#include "host/sdl/audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "support/child.h"
#include "support/harness.h"

namespace tupix {
namespace {

using namespace std::chrono_literals;

// SDL's disk driver writes what would have gone to the sound card into a file, at its pace.
struct DiskAudio {
  DiskAudio() { SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk"); }
  ~DiskAudio() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

std::vector<std::int16_t> readSamples(const std::filesystem::path& file) {
  std::string bytes = harness::readFile(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(AudioOutput, PlaysTheSourceALatencyBehindTheClockOrSilenceWhenMuted) {
  DiskAudio disk;
  for (bool muted : {false, true}) {
    harness::TempDir dir;
    // Started a while ago: the device plays what is due, none of it before tick 0.
    RealClock clock(std::chrono::steady_clock::now() - 1s);
    AudioOutput audio(clock);
    std::mutex lock;
    std::vector<std::int16_t> given;
    std::int64_t firstAsked = -1;
    audio.setSource([&](std::int64_t first, std::int16_t* out, std::size_t count) {
      std::lock_guard<std::mutex> hold(lock);
      if (firstAsked < 0) firstAsked = first;
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int16_t>((first + static_cast<std::int64_t>(i)) % 30000 + 1);
        given.push_back(out[i]);
      }
    });
    audio.setMuted(muted);
    std::string error;
    std::filesystem::path file = dir.path() / "speaker.raw";
    std::int64_t openedAt = clock.sampleAt(std::chrono::steady_clock::now());
    ASSERT_TRUE(audio.open(file.c_str(), error)) << error;
    ASSERT_TRUE(harness::eventually(
        [&] {
          std::lock_guard<std::mutex> hold(lock);
          return given.size() >= 8 * AudioOutput::kBufferSamples;
        },
        10s));
    audio.close();

    // The first sample asked for is the one due when the device started, less the latency:
    // never one the clock has not reached.
    EXPECT_LE(openedAt - AudioOutput::kLatencySamples, firstAsked);
    std::vector<std::int16_t> played = readSamples(file);
    if (muted) {
      EXPECT_EQ(played, std::vector<std::int16_t>(played.size(), 0));
      continue;
    }
    // SDL may write a buffer of silence of its own while the device starts or stops; the
    // source's samples (never 0) must all be there, in order, and nothing else.
    auto sounding = [](std::int16_t v) { return v != 0; };
    auto from = std::find_if(played.begin(), played.end(), sounding);
    auto to = std::find_if(played.rbegin(), played.rend(), sounding).base();
    EXPECT_EQ(std::vector<std::int16_t>(from, std::max(from, to)), given);
  }
}

TEST(AudioOutput, WithoutADeviceItSaysWhy) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
  RealClock clock;
  AudioOutput audio(clock);
  std::string error;
  EXPECT_FALSE(audio.open(nullptr, error));
  EXPECT_FALSE(audio.isOpen());
  EXPECT_EQ(error.rfind("no sound: ", 0), 0u) << error;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

}  // namespace
}  // namespace tupix
