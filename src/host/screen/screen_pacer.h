#pragma once

#include <chrono>
#include <cstdint>

#include "machine/cga.h"
#include "machine/render.h"

namespace tupix {

// When a host shows the adapter's picture, and how: a changed screen at most once a display
// frame, the blinking of text and cursor in the CGA's phases, and never so late into a wait
// that drawing would make the program late for the moment the machine next changes. Every
// host with a screen uses it; it only decides, the host draws.
class ScreenPacer {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::nanoseconds;
  static constexpr Time kNoDeadline = Time::max();

  // The CGA blinks text every 16 frames and the cursor every 8, of about 60 a second.
  static constexpr std::int64_t kFramesPerSecond = 60;
  static constexpr std::int64_t kCursorFrames = 8;
  static constexpr std::int64_t kTextFrames = 16;
  // The longest a changed screen waits for a moment when drawing it cannot delay the program.
  static constexpr std::chrono::milliseconds kLongestHold{100};

  // `frameInterval`: the display's refresh period, the least time between two frames.
  explicit ScreenPacer(Duration frameInterval) : frameInterval_(frameInterval) {}

  // Shows `cga` from now on; the blink phases count from `start`.
  void attach(const Cga& cga, Time start);
  bool attached() const { return cga_ != nullptr; }

  // The window changed (resized, uncovered, its contents lost): the next frame is due at once.
  void windowChanged() { windowChanged_ = true; }

  // When the next frame is due, seen at `time`; kNoDeadline when nothing calls for one. A frame
  // that would not be done by `limit` (the machine's next change) waits until after it, but
  // never longer than kLongestHold, or where drawing is slow the picture would stop while
  // music plays.
  Time due(Time time, Time limit);

  // The frame to show at `time`, rendered, when one is due; nullptr otherwise. The host shows
  // it and then says what that cost with `shown`.
  const Frame* frameDue(Time time, Time limit);
  // The frame to show at `time` whether or not one is due (a page's test driver wants each
  // wait's screen as it is).
  const Frame* frameNow(Time time);
  void shown(Duration cost);

  // How the picture last shown looked (for a screenshot of what the user sees).
  const RenderOptions& shownOptions() const { return shownOptions_; }
  const Cga* cga() const { return cga_; }
  // The adapter's generation last shown.
  std::uint64_t shownGeneration() const { return shownGeneration_; }

 private:
  struct Blinking {
    bool cursor = false;
    bool text = false;
  };
  Blinking blinking();
  RenderOptions wanted(Time time);
  bool differs(const RenderOptions& want) const;

  Duration frameInterval_;
  const Cga* cga_ = nullptr;
  Time start_{};
  Frame frame_;
  std::uint64_t shownGeneration_ = ~std::uint64_t{0};
  RenderOptions shownOptions_;
  bool windowChanged_ = true;
  Time lastPresent_{};
  Duration presentCost_{0};
  Time unshownSince_ = kNoDeadline;  // when the screen first differed from the window
  std::uint64_t blinkCheckedGeneration_ = ~std::uint64_t{0};
  Blinking blinking_;
};

}  // namespace tupix
