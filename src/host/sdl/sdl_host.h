#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/restart_session.h"
#include "host/keys/key_names.h"
#include "host/keys/key_translator.h"
#include "host/live/live_core.h"
#include "host/live/live_platform.h"
#include "host/modules/module_policy.h"
#include "host/record/recorder.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/window_thread.h"
#include "host/signals/end_request.h"
#include "host/sound/live_sound.h"
#include "machine/host.h"
#include "machine/render.h"

union SDL_Event;

namespace tupix {

// The lines of the panel that F12 shows over the picture: the window's own keys.
std::vector<std::string> windowKeysPanel();

// The PC as users meet it: the display in a window, the keyboard, the speaker on the sound
// card, and the real clock. Waiting (LiveCore) sleeps until the window has events or the next
// moment that matters, so a program polling an empty keyboard costs next to nothing. The window
// itself lives on a thread of its own (WindowThread): the program's thread never calls into it.
class SdlHost : public Host, private LivePlatform {
 public:
  struct Settings {
    int scale = 0;  // 0: the largest that fits, at most 4
    bool fullscreen = false;
    bool mute = false;
    std::vector<KeyToken> keys;  // typed as by a headless run, on the real clock
    RestartSession session;      // from the run before a restart
  };

  // Opens the window. Nullptr, with the reason, when there is no display to open it on.
  static std::unique_ptr<SdlHost> open(Settings settings, Recorder& recorder, ModulePolicy modules,
                                       std::string& error);
  // Closes the sound and the window once the run is over, and repeats a fatal report on
  // standard error. False when the window system went away under the window (during the run
  // or while it closed): the window's thread is then left where it is, and the process must
  // leave with _exit, calling nothing more of the window system.
  bool close();
  // After a fatal end of a run its user types (no key list), keeps the window open with the
  // report on it and the reason in its title (the program's warning, or the report) until a key,
  // the close or a signal, so that a user who started it from a desktop's menu sees why it
  // ended. Returns at once after any other end, or when the window is gone.
  void holdFatalEnd();
  // What the next run gets when the program starts itself again: the window as it closed, and
  // the warnings said. Complete once close() has returned.
  RestartSession sessionForRestart() const;
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void start(const Cga& display) override;
  // A request to end (a signal) ends the run as Exit does, whenever it comes.
  void endOn(EndRequest& request);

  Tick now() const override { return live_.now(); }
  void idle(KeyboardBuffer& keys, Tick until, Tick emptySince) override;
  void sleepUntil(KeyboardBuffer& keys, Tick tick) override { live_.sleepUntil(keys, tick); }
  void trace(Tick tick, std::string_view event) override { recorder_.trace(tick, event); }
  // The program's warnings, kept for the title of a held end.
  void warn(std::string_view text) override;
  void screenWaiting(const Cga& cga) override {
    recorder_.screen(now(), cga, Recorder::Moment::Wait);
  }
  void ended(const Cga& cga, const ProgramEnd& end) override;
  void speaker(Tick tick, std::uint32_t divisor) override;
  ModuleRoute routeModule(const std::filesystem::path& file, bool dosProgram) override {
    return modules_.route(file, dosProgram);
  }

 private:
  SdlHost(Settings settings, Recorder& recorder, ModulePolicy modules,
          std::unique_ptr<WindowThread> window);
  // Shows a caption for the usual time, or for as long as TUPIX_CAPTION_SECONDS says.
  void caption(std::string text, std::chrono::milliseconds usual);

  // The window's side of the live host.
  void waitUntil(Time deadline) override { window_->waitForEvents(deadline); }
  void takeInput(KeyboardBuffer& keys) override;
  bool canShow() const override { return !window_->lost(); }
  // The window's thread draws it; what the program pays is the rendering and the hand-over.
  void show(const Frame& frame) override { window_->show(frame); }
  void toggleFullscreen() override;
  bool muted() const override { return audio_.muted(); }
  void setMuted(bool mute) override;
  void beep() override { audio_.beep(); }
  void saveScreenshot(const Frame& shot) override;
  void copyText(const std::string& text) override;
  std::optional<int> endAsked() override;

  void handle(const SDL_Event& event, KeyboardBuffer& keys);
  // A key press for the panel of the window's keys: true when it was that (F12 showing it, or
  // any key hiding it), which the program then never sees.
  bool answersKeysPanel(const SDL_KeyboardEvent& key);
  void sayOnce(std::string_view text);
  void type(KeyboardBuffer& keys, const Typed& typed);
  void openSound();
  // A warning of the host's own (standard error only).
  void say(std::string_view text) { Host::warn(text); }
  std::string title() const;

  Settings settings_;
  Recorder& recorder_;
  ModulePolicy modules_;
  std::unique_ptr<WindowThread> window_;
  LiveCore live_;
  EndRequest* endRequest_ = nullptr;
  LiveSound sound_;
  AudioOutput audio_;
  KeyTranslator translator_;
  bool soundFailed_ = false;
  bool quitAsked_ = false;
  bool closed_ = false;
  bool holding_ = false;
  bool panelShown_ = false;
  bool swallowText_ = false;  // the text of a key press that hid the panel
  bool soundWarned_ = false;
  std::optional<WindowPlace> closedAt_;
  std::optional<std::chrono::milliseconds> captionTime_;  // from TUPIX_CAPTION_SECONDS
  std::optional<ProgramEnd> fatal_;  // repeated on standard error once the window is gone
  std::string programWarning_;       // the last warning of the program
  std::string heldTitle_;            // while an end is held
  std::unique_ptr<Cga> heldScreen_;  // the screen a held end shows
};

}  // namespace tupix
