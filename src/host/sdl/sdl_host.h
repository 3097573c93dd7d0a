#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/keys/key_names.h"
#include "host/keys/key_script.h"
#include "host/keys/key_translator.h"
#include "host/modules/module_policy.h"
#include "host/record/recorder.h"
#include "host/screen/screen_pacer.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/window_thread.h"
#include "host/signals/end_request.h"
#include "host/sound/live_sound.h"
#include "host/sound/real_clock.h"
#include "machine/host.h"
#include "machine/render.h"

union SDL_Event;

namespace tupix {

// The PC as users meet it: the display in a window, the keyboard, the speaker on the sound
// card, and the real clock. Waiting sleeps until the window has events or the next moment that
// matters, so a program polling an empty keyboard costs next to nothing. The window itself
// lives on a thread of its own (WindowThread): the program's thread never calls into it.
class SdlHost : public Host {
 public:
  struct Settings {
    int scale = 0;  // 0: the largest that fits, at most 4
    bool fullscreen = false;
    bool mute = false;
    std::vector<KeyToken> keys;  // typed as by a headless run, on the real clock
  };

  // Opens the window. Nullptr, with the reason, when there is no display to open it on.
  static std::unique_ptr<SdlHost> open(Settings settings, Recorder& recorder, ModulePolicy modules,
                                       std::string& error);
  // Closes the sound and the window once the run is over, and repeats a fatal report on
  // standard error. False when the window system went away under the window (during the run
  // or while it closed): the window's thread is then left where it is, and the process must
  // leave with _exit, calling nothing more of the window system.
  bool close();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void start(const Cga& display) override;
  // A request to end (a signal) ends the run as Exit does, whenever it comes.
  void endOn(EndRequest& request);

  Tick now() const override { return clock_.now(); }
  void idle(KeyboardBuffer& keys, Tick until, Tick emptySince) override;
  void sleepUntil(KeyboardBuffer& keys, Tick tick) override;
  void trace(Tick tick, std::string_view event) override { recorder_.trace(tick, event); }
  void screenWaiting(const Cga& cga) override { recorder_.dump(now(), cga); }
  void ended(const Cga& cga, const ProgramEnd& end) override;
  void speaker(Tick tick, std::uint32_t divisor) override;
  ModuleRoute routeModule(const std::filesystem::path& file, bool dosProgram) override {
    return modules_.route(file, dosProgram);
  }

 private:
  using Time = RealClock::Time;

  SdlHost(Settings settings, Recorder& recorder, ModulePolicy modules,
          std::unique_ptr<WindowThread> window);

  void pump(KeyboardBuffer& keys);
  void handle(const SDL_Event& event, KeyboardBuffer& keys);
  void type(KeyboardBuffer& keys, const Typed& typed);
  // Keys of the key list that are due; at a poll also the next one without a tick. True
  // when one was typed.
  bool typeFromList(KeyboardBuffer& keys, bool atPoll);
  Time nextListKey() const;
  // Sleeps until `deadline`, the next event or a wake-up, and handles the events.
  void wait(KeyboardBuffer& keys, Time deadline);
  void endIfAsked();
  // Shows the screen when the pacer says a frame is due, unless it would not be done by
  // `limit`; and when the next one is due.
  void presentIfDue(Time limit);
  Time presentationDue(Time limit);

  void openSound();
  void toggleMute();
  void screenshot();

  Settings settings_;
  Recorder& recorder_;
  ModulePolicy modules_;
  RealClock clock_;
  std::unique_ptr<WindowThread> window_;
  EndRequest* endRequest_ = nullptr;
  LiveSound sound_;
  AudioOutput audio_;
  KeyTranslator translator_;
  KeyScript script_;
  ScreenPacer pacer_;
  bool soundFailed_ = false;
  bool quitAsked_ = false;
  bool endThrown_ = false;
  bool closed_ = false;
  std::optional<ProgramEnd> fatal_;  // repeated on standard error once the window is gone
};

}  // namespace tupix
