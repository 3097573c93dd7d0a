#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keys/key_translator.h"
#include "host/live/live_core.h"
#include "host/live/live_platform.h"
#include "host/screen/frame_scaler.h"
#include "host/sound/audio_feed.h"
#include "host/sound/live_sound.h"
#include "host/text/spoken_screen.h"
#include "host/web/dom_keys.h"
#include "host/web/page_canvas.h"
#include "machine/host.h"

namespace tupix {

// The PC in a browser tab: the display on the page's canvas, keys from the page's keyboard
// events, the speaker through Web Audio, time from the page's clock. Waiting (LiveCore) yields
// to the browser until the next moment that matters or the next key, so a page at rest costs
// nothing. Every browser-facing call goes through the page bridge.
class WebHost : public Host, private LivePlatform {
 public:
  struct Settings {
    bool mute = false;
    bool reportEvents = false;  // the event log and frame reports go to the page
  };

  explicit WebHost(Settings settings);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void start(const Cga& display) override;
  Tick now() const override { return live_.now(); }
  void idle(KeyboardBuffer& keys, Tick until, Tick emptySince) override;
  void sleepUntil(KeyboardBuffer& keys, Tick tick) override { live_.sleepUntil(keys, tick); }
  void trace(Tick tick, std::string_view event) override;
  void speaker(Tick tick, std::uint32_t divisor) override;
  void warn(std::string_view text) override;
  void screenWaiting(const Cga& cga) override;
  void ended(const Cga& cga, const ProgramEnd& end) override;
  // No program can be started from inside the run: it ends with the hand-over, and the page
  // starts the front program again (TUPIX.EXE as a DOS program), or a DOS module in its emulator,
  // or says that it cannot run the file.
  ModuleRoute routeModule(const std::filesystem::path& file, bool dosProgram) override;

  // From the page. A key event (see dom_keys.h); true when the program took the key, and the
  // browser's own action for it is to be prevented.
  bool keyEvent(bool down, const char* code, const char* key, std::uint32_t modifiers, bool repeat);
  // The canvas now has `width` x `height` device pixels.
  void resized(int width, int height);
  // The audio output wants `count` samples, to be heard `lead` milliseconds from now; `first`
  // receives the index of the first. False when the output may be suspended: nothing will
  // sound until the program says so.
  bool fillAudio(std::int16_t* out, int count, double lead, double& first);
  void toggleMute() { live_.toggleMute(); }
  void screenshot() { live_.screenshot(); }
  // The text on the screen now (empty before the first screen).
  std::string screenText() const;
  // Ends the run, as Exit does, at its next wait.
  void stop();

 private:
  // The page's side of the live host. Waiting yields to the browser until `deadline` (whole
  // milliseconds, rounded up) or until the page wakes the program.
  void waitUntil(Time deadline) override;
  void takeInput(KeyboardBuffer& keys) override;
  void resting() override;
  bool canShow() const override { return canvas_.hasSize(); }
  void show(const Frame& frame) override;
  void toggleFullscreen() override;
  bool muted() const override { return feed_.muted(); }
  void setMuted(bool mute) override;
  void beep() override;
  void saveScreenshot(const Frame& shot) override;
  void copyText(const std::string& text) override;
  std::optional<int> endAsked() override;

  void resumeSound(Tick from);
  // Tells the page the screen's text and words when they changed since it was last told.
  void tellScreen(const Cga& cga);

  Settings settings_;
  LiveCore live_;
  PageCanvas canvas_;

  DomKeyboard keyboard_;
  std::vector<Typed> typed_;  // keys from the page not yet given to the machine
  bool stopAsked_ = false;

  enum class Audio { None, Running, Suspended };
  Audio audio_ = Audio::None;
  LiveSound sound_;
  bool soundPrepared_ = false;
  bool pauseForPaint_ = false;  // the next wait is short: the browser paints the first picture
  bool paintedFirst_ = false;
  AudioFeed feed_;
  std::uint32_t divisor_ = 0;  // the speaker's last setting
  Tick silentFrom_ = 0;        // the tick it last went off
  std::int64_t quietSamples_ = 0;
  // The output's lead, the most of this second and of the last: what the latency must cover.
  std::int64_t leadThisSecond_ = 0;
  std::int64_t leadLastSecond_ = 0;
  std::int64_t leadSamplesLeft_ = 0;
  std::int64_t lateMargin_;      // see kFirstMargin
  std::int64_t renderedTo_ = 0;  // the samples before it are with the output

  std::uint64_t waits_ = 0;  // reported to the page with each one's screen
  std::string toldText_;     // the screen's text and words as the page was last told them
  SpokenScreen toldSpoken_;
};

}  // namespace tupix
