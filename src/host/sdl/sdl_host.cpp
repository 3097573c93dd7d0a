#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "host/fatal_echo.h"
#include "host/png.h"
#include "host/sdl/quiet_stderr.h"
#include "host/sdl/sdl_keys.h"
#include "machine/program_end.h"

namespace tupix {

namespace {

using Clock = std::chrono::steady_clock;
constexpr RealClock::Time kNoDeadline = RealClock::Time::max();
// The exit status when the display went away under the window.
constexpr int kDisplayLost = 3;

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(Settings settings, Recorder& recorder, ModulePolicy modules,
                                       std::string& error) {
  {
    QuietStderr quiet;
    // The program takes its signals itself (SignalWatch).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display for the window (") + SDL_GetError() + ")";
      return nullptr;
    }
  }
  // Where no display answers, SDL falls back on drivers that draw into memory: a window
  // nobody can see.
  std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    SDL_Quit();
    error = "no display for the window";
    return nullptr;
  }
  std::unique_ptr<WindowDisplay> display =
      WindowDisplay::open(settings.scale, settings.fullscreen, error);
  if (!display) {
    SDL_Quit();
    return nullptr;
  }
  return std::unique_ptr<SdlHost>(
      new SdlHost(std::move(settings), recorder, std::move(modules), std::move(display)));
}

SdlHost::SdlHost(Settings settings, Recorder& recorder, ModulePolicy modules,
                 std::unique_ptr<WindowDisplay> display)
    : settings_(std::move(settings)),
      recorder_(recorder),
      modules_(std::move(modules)),
      display_(std::move(display)),
      events_(EventWait::forWindow(display_->window())),
      audio_(clock_),
      script_(settings_.keys),
      pacer_(std::chrono::nanoseconds(1000000000 / display_->refreshRate())) {
  // The PC has no mouse: its movements need not wake a waiting program.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
    SDL_EventState(type, SDL_IGNORE);
  events_->guarded([] { SDL_StartTextInput(); });
}

SdlHost::~SdlHost() {
  if (endRequest_) endRequest_->setWake(nullptr);
  audio_.close();
  if (events_->lost()) {
    // Nothing may touch the window system any more: the window stays as it is until the end.
    (void)display_.release();
    (void)events_.release();
  } else {
    display_.reset();
    SDL_Quit();
  }
  if (fatal_) repeatFatalReport(*fatal_);
}

void SdlHost::endOn(EndRequest& request) {
  endRequest_ = &request;
  request.setWake([this] { events_->wake(); });
}

void SdlHost::start(const Cga& display) {
  sound_.prepare();  // not on the sound card's thread, in its first callback
  audio_.setSource([this](std::int64_t first, std::int16_t* out, std::size_t count) {
    sound_.fill(first, out, count);
  });
  if (settings_.mute) {
    audio_.setMuted(true);
    events_->guarded([this] { display_->setTitle("tupix (sound off)"); });
  } else {
    openSound();
  }
  audio_.restart([this] { clock_.restart(); });
  pacer_.attach(display, clock_.start());
}

void SdlHost::openSound() {
  std::string error;
  if (audio_.open(nullptr, error)) return;
  soundFailed_ = true;
  warn(error + "; going on without sound");
}

void SdlHost::idle(KeyboardBuffer& keys, Tick until, Tick emptySince) {
  (void)emptySince;  // a window waits for its user as long as it takes
  pump(keys);
  endIfAsked();
  Time limit = until == kNever ? kNoDeadline : clock_.timeOf(until);
  presentIfDue(limit);
  if (typeFromList(keys, true) || !keys.empty()) return;
  Time deadline = std::min({limit, nextListKey(), presentationDue(limit)});
  wait(keys, deadline);
  endIfAsked();
  typeFromList(keys, false);
}

void SdlHost::sleepUntil(KeyboardBuffer& keys, Tick tick) {
  Time target = clock_.timeOf(tick);
  // The window keeps answering while a tone runs out.
  while (true) {
    pump(keys);
    endIfAsked();
    typeFromList(keys, false);
    if (clock_.now() >= tick) break;
    presentIfDue(target);
    wait(keys, std::min({target, nextListKey(), presentationDue(target)}));
  }
}

void SdlHost::speaker(Tick tick, std::uint32_t divisor) {
  sound_.change(tick, divisor, !soundFailed_ && !audio_.muted());
}

void SdlHost::ended(const Cga& cga, const ProgramEnd& end) {
  recorder_.dump(now(), cga);
  presentIfDue(kNoDeadline);
  if (end.kind == ProgramEnd::Kind::Fatal) fatal_ = end;
}

void SdlHost::pump(KeyboardBuffer& keys) {
  SDL_Event event;
  events_->guarded([&] {
    while (!events_->lost() && SDL_PollEvent(&event)) handle(event, keys);
  });
}

void SdlHost::wait(KeyboardBuffer& keys, Time deadline) {
  int timeout = -1;
  if (deadline != kNoDeadline) {
    auto remaining = deadline - Clock::now();
    if (remaining <= Clock::duration::zero()) return;
    // Whole milliseconds, rounded up: never wake before the deadline.
    auto millis = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    timeout = static_cast<int>(std::min<decltype(millis)>(millis, INT_MAX));
  }
  events_->guarded([&] { events_->wait(timeout); });
  pump(keys);
}

void SdlHost::endIfAsked() {
  if (endThrown_) return;
  int status = 0;
  if (events_->lost()) {
    warn(events_->lostReason());
    status = kDisplayLost;
  } else if (!quitAsked_ && !(endRequest_ && endRequest_->requested())) {
    return;
  }
  endThrown_ = true;
  throw ProgramEnd::exit(status);
}

void SdlHost::handle(const SDL_Event& event, KeyboardBuffer& keys) {
  switch (event.type) {
    case SDL_QUIT:
      quitAsked_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitAsked_ = true;
      display_->windowChanged();
      pacer_.windowChanged();
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!event.adevice.iscapture && audio_.removed(event.adevice.which)) {
        soundFailed_ = true;
        warn("the sound device went away; going on without sound");
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      display_->windowChanged();
      pacer_.windowChanged();
      break;
    case SDL_KEYDOWN:
      type(keys, translator_.keyDown(keyPressFor(event.key.keysym, event.key.repeat != 0)));
      break;
    case SDL_KEYUP:
      translator_.keyUp();
      break;
    case SDL_TEXTINPUT:
      type(keys, translator_.text(event.text.text));
      break;
    default:
      break;
  }
}

void SdlHost::type(KeyboardBuffer& keys, const Typed& typed) {
  if (typeInto(keys, typed) > 0) audio_.beep();  // the BIOS refuses a 16th keystroke
  switch (typed.action) {
    case HostAction::ToggleFullscreen:
      events_->guarded([this] { display_->toggleFullscreen(); });
      pacer_.windowChanged();
      break;
    case HostAction::Screenshot:
      screenshot();
      break;
    case HostAction::ToggleMute:
      toggleMute();
      break;
    case HostAction::None:
      break;
  }
}

bool SdlHost::typeFromList(KeyboardBuffer& keys, bool atPoll) {
  std::size_t refused = 0;
  std::size_t typed = script_.typeDue(keys, clock_.now(), atPoll, refused);
  if (refused > 0) audio_.beep();
  return typed > 0;
}

SdlHost::Time SdlHost::nextListKey() const {
  Tick at = script_.nextTick();
  return at == kNever ? kNoDeadline : clock_.timeOf(at);
}

SdlHost::Time SdlHost::presentationDue(Time limit) {
  return pacer_.due(Clock::now(), limit);
}

void SdlHost::presentIfDue(Time limit) {
  if (events_->lost()) return;
  Time time = Clock::now();
  const Frame* frame = pacer_.frameDue(time, limit);
  if (!frame) return;
  events_->guarded([&] { display_->show(*frame); });
  pacer_.shown(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - time));
}

void SdlHost::toggleMute() {
  bool mute = !audio_.muted();
  audio_.setMuted(mute);
  if (!mute && !audio_.isOpen() && !soundFailed_) openSound();
  events_->guarded([&] { display_->setTitle(mute ? "tupix (sound off)" : "tupix"); });
}

void SdlHost::screenshot() {
  if (!pacer_.attached()) return;
  std::filesystem::path folder = ".";
  if (::access(".", W_OK) != 0) {
    const char* home = std::getenv("HOME");
    if (!home || ::access(home, W_OK) != 0) {
      warn("no folder to save the screenshot in");
      return;
    }
    folder = home;
  }
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "tupix-%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = folder / (std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  Frame shot;
  render(*pacer_.cga(), pacer_.shownOptions(), shot);
  std::string error;
  if (writePng(file, shot, error))
    warn("screenshot saved as " + file.string());
  else
    warn("cannot save the screenshot: " + error);
}

}  // namespace tupix
