#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>

#include "host/cli/fatal_echo.h"
#include "host/record/png.h"
#include "host/record/screenshot_folder.h"
#include "host/sdl/sdl_keys.h"
#include "machine/program_end.h"

namespace tupix {

namespace {

// The exit status when the display went away under the window.
constexpr int kDisplayLost = 3;

// How long the window answers one of its keys below the picture.
constexpr std::chrono::milliseconds kMuteShown{2000};
constexpr std::chrono::milliseconds kScreenshotShown{4000};
constexpr std::chrono::milliseconds kCopyShown{2000};

// The panel of the window's keys: its heading, then a line for each key.
constexpr const char* kKeysPanel[] = {
    "The window's keys",
    "Alt+Enter   full screen on and off",
    "Ctrl+F5     save the screen as a picture",
    "Ctrl+F8     sound off and on",
    "Ctrl+C      copy the screen's text",
    "Ctrl+Pause  Ctrl-Break",
    "F12         this panel; any key hides it",
};

}  // namespace

std::vector<std::string> windowKeysPanel() {
  return {std::begin(kKeysPanel), std::end(kKeysPanel)};
}

std::unique_ptr<SdlHost> SdlHost::open(Settings settings, Recorder& recorder, ModulePolicy modules,
                                       std::string& error) {
  // Read before the window's thread starts, as everything of the environment.
  std::optional<std::chrono::milliseconds> captionTime;
  if (const char* seconds = std::getenv("TUPIX_CAPTION_SECONDS")) {
    int value = 0;
    std::string_view text = seconds;
    auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem == std::errc() && rest == text.data() + text.size() && value > 0 && value <= 86400)
      captionTime = std::chrono::seconds(value);
  }
  std::unique_ptr<WindowThread> window =
      WindowThread::open(settings.scale, settings.fullscreen, settings.session.window, error);
  if (!window) return nullptr;
  std::unique_ptr<SdlHost> host(
      new SdlHost(std::move(settings), recorder, std::move(modules), std::move(window)));
  host->captionTime_ = captionTime;
  return host;
}

void SdlHost::caption(std::string text, std::chrono::milliseconds usual) {
  window_->showCaption(std::move(text), captionTime_.value_or(usual));
}

SdlHost::SdlHost(Settings settings, Recorder& recorder, ModulePolicy modules,
                 std::unique_ptr<WindowThread> window)
    : settings_(std::move(settings)),
      recorder_(recorder),
      modules_(std::move(modules)),
      window_(std::move(window)),
      live_(*this, std::chrono::nanoseconds(1000000000 / window_->refreshRate()), settings_.keys),
      audio_(live_.clock()),
      soundWarned_(settings_.session.soundWarned) {}

bool SdlHost::close() {
  if (closed_) return true;
  closed_ = true;
  if (endRequest_) endRequest_->setWake(nullptr);
  // The sound first: its device belongs to SDL, which the window's thread ends.
  audio_.close();
  WindowPlace place;
  bool closed = WindowThread::close(std::move(window_), &place);
  if (closed) closedAt_ = place;
  if (fatal_) repeatFatalReport(*fatal_);
  return closed;
}

void SdlHost::holdFatalEnd() {
  if (!fatal_ || !heldScreen_ || closed_ || !canShow()) return;
  if (quitAsked_ || (endRequest_ && endRequest_->requested())) return;
  KeyboardBuffer keys;
  // Keys pressed before the title asks for one are not an answer to it.
  takeInput(keys);
  keys.flush();
  heldTitle_ = (programWarning_.empty() ? fatal_->report() : programWarning_) +
               "; press a key or close the window";
  window_->setTitle(heldTitle_);
  // Also below the report, where the user looks, and where a full screen shows no title.
  window_->showCaption(heldTitle_, std::chrono::milliseconds(0));
  // The window's keys (full screen, a screenshot, sound off) still work; any key the
  // courseware would have got ends the hold. The status stays the fatal error's, whatever ends
  // it (a display that goes away now is told, but the run has ended already).
  holding_ = true;
  while (keys.empty() && !endAsked()) {
    live_.presentIfDue(kNoDeadline);
    waitUntil(live_.presentationDue(kNoDeadline));
    takeInput(keys);
  }
  holding_ = false;
}

RestartSession SdlHost::sessionForRestart() const {
  RestartSession session;
  session.window = closedAt_;
  session.soundWarned = soundWarned_;
  return session;
}

void SdlHost::warn(std::string_view text) {
  Host::warn(text);
  programWarning_ = text;
}

SdlHost::~SdlHost() {
  close();
}

void SdlHost::endOn(EndRequest& request) {
  endRequest_ = &request;
  request.setWake([this] { window_->wake(); });
}

void SdlHost::start(const Cga& display) {
  sound_.prepare();  // not on the sound card's thread, in its first callback
  audio_.setSource([this](std::int64_t first, std::int16_t* out, std::size_t count) {
    sound_.fill(first, out, count);
  });
  if (settings_.mute)
    audio_.setMuted(true);
  else
    openSound();
  window_->setTitle(title());
  audio_.restart([this] { live_.clock().restart(); });
  live_.attach(display);
}

void SdlHost::openSound() {
  std::string error;
  if (audio_.open(nullptr, error)) return;
  soundFailed_ = true;
  sayOnce(error + "; going on without sound");
}

void SdlHost::sayOnce(std::string_view text) {
  // The sound's trouble is the same after the program starts itself again: said once a session.
  if (soundWarned_) return;
  soundWarned_ = true;
  say(text);
}

void SdlHost::idle(KeyboardBuffer& keys, Tick until, Tick emptySince) {
  (void)emptySince;  // a window waits for its user as long as it takes
  live_.idle(keys, until);
}

void SdlHost::speaker(Tick tick, std::uint32_t divisor) {
  sound_.change(tick, divisor, !soundFailed_ && !audio_.muted());
}

void SdlHost::ended(const Cga& cga, const ProgramEnd& end) {
  recorder_.screen(now(), cga, Recorder::Moment::End);
  live_.presentIfDue(kNoDeadline);
  if (end.kind != ProgramEnd::Kind::Fatal) return;
  fatal_ = end;
  // The machine goes with the run; a held end shows a copy of the screen it left.
  if (settings_.keys.empty()) {
    heldScreen_ = std::make_unique<Cga>(cga);
    live_.attach(*heldScreen_);
  }
}

void SdlHost::takeInput(KeyboardBuffer& keys) {
  for (const SDL_Event& event : window_->takeEvents()) handle(event, keys);
}

std::optional<int> SdlHost::endAsked() {
  if (window_->lost()) {
    say(window_->lostReason());
    return kDisplayLost;
  }
  if (quitAsked_ || (endRequest_ && endRequest_->requested())) return 0;
  return std::nullopt;
}

void SdlHost::handle(const SDL_Event& event, KeyboardBuffer& keys) {
  switch (event.type) {
    case SDL_QUIT:
      quitAsked_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitAsked_ = true;
      live_.pacer().windowChanged();
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!event.adevice.iscapture && audio_.removed(event.adevice.which)) {
        soundFailed_ = true;
        sayOnce("the sound device went away; going on without sound");
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      live_.pacer().windowChanged();
      break;
    case SDL_KEYDOWN:
      // A key held down since the run ended does not answer the report by repeating.
      if (holding_ && event.key.repeat != 0) break;
      if (answersKeysPanel(event.key)) break;
      type(keys, translator_.keyDown(keyPressFor(event.key.keysym, event.key.repeat != 0)));
      break;
    case SDL_KEYUP:
      swallowText_ = false;
      translator_.keyUp();
      break;
    case SDL_TEXTINPUT:
      if (swallowText_) break;
      type(keys, translator_.text(event.text.text));
      break;
    default:
      break;
  }
}

bool SdlHost::answersKeysPanel(const SDL_KeyboardEvent& key) {
  SDL_Scancode code = key.keysym.scancode;
  // Ctrl, Shift, Alt and the like alone are half of a key, not an answer.
  if (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) return false;
  bool panelKey = code == SDL_SCANCODE_F12 && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0;
  if (!panelShown_ && !(panelKey && key.repeat == 0)) return false;
  panelShown_ = !panelShown_;
  window_->showPanel(panelShown_ ? windowKeysPanel() : std::vector<std::string>{});
  // The text the system makes of this press belongs to it too.
  swallowText_ = true;
  return true;
}

void SdlHost::type(KeyboardBuffer& keys, const Typed& typed) {
  live_.type(keys, typed);
  live_.act(typed.action);
}

void SdlHost::toggleFullscreen() {
  window_->toggleFullscreen();
  live_.pacer().windowChanged();
}

void SdlHost::setMuted(bool mute) {
  audio_.setMuted(mute);
  if (!mute && !audio_.isOpen() && !soundFailed_) openSound();
  window_->setTitle(title());
  caption(mute           ? "Sound off"
          : soundFailed_ ? "Sound on, but there is no sound device"
                         : "Sound on",
          kMuteShown);
}

std::string SdlHost::title() const {
  if (!heldTitle_.empty()) return heldTitle_;
  return audio_.muted() ? "tupix (sound off) - F12 shows the keys" : "tupix - F12 shows the keys";
}

void SdlHost::copyText(const std::string& text) {
  if (text.empty()) {
    caption("No text on the screen to copy", kCopyShown);
    return;
  }
  window_->setClipboardText(text);
  caption("The screen's text is copied", kCopyShown);
}

void SdlHost::saveScreenshot(const Frame& shot) {
  ScreenshotPlaces places = screenshotPlacesHere();
  std::optional<std::filesystem::path> folder = screenshotFolder(places);
  if (!folder) {
    say("no folder to save the screenshot in");
    caption("Screenshot not saved: no folder to save it in", kScreenshotShown);
    return;
  }
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "tupix-%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = *folder / (std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = *folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  std::string error;
  if (writePng(file, shot, error)) {
    say("screenshot saved as " + file.string());
    caption("Screenshot saved: " + shownPath(file, places.home), kScreenshotShown);
  } else {
    say("cannot save the screenshot: " + error);
    caption("Screenshot not saved: " + error, kScreenshotShown);
  }
}

}  // namespace tupix
