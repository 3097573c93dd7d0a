#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "host/cli/fatal_echo.h"
#include "host/record/png.h"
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
  std::unique_ptr<WindowThread> window =
      WindowThread::open(settings.scale, settings.fullscreen, error);
  if (!window) return nullptr;
  return std::unique_ptr<SdlHost>(
      new SdlHost(std::move(settings), recorder, std::move(modules), std::move(window)));
}

SdlHost::SdlHost(Settings settings, Recorder& recorder, ModulePolicy modules,
                 std::unique_ptr<WindowThread> window)
    : settings_(std::move(settings)),
      recorder_(recorder),
      modules_(std::move(modules)),
      window_(std::move(window)),
      audio_(clock_),
      script_(settings_.keys),
      pacer_(std::chrono::nanoseconds(1000000000 / window_->refreshRate())) {}

bool SdlHost::close() {
  if (closed_) return true;
  closed_ = true;
  if (endRequest_) endRequest_->setWake(nullptr);
  // The sound first: its device belongs to SDL, which the window's thread ends.
  audio_.close();
  bool closed = WindowThread::close(std::move(window_));
  if (fatal_) repeatFatalReport(*fatal_);
  return closed;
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
  if (settings_.mute) {
    audio_.setMuted(true);
    window_->setTitle("tupix (sound off)");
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
  for (const SDL_Event& event : window_->takeEvents()) handle(event, keys);
}

void SdlHost::wait(KeyboardBuffer& keys, Time deadline) {
  if (deadline != kNoDeadline && deadline <= Clock::now()) return;
  window_->waitForEvents(deadline);
  pump(keys);
}

void SdlHost::endIfAsked() {
  if (endThrown_) return;
  int status = 0;
  if (window_->lost()) {
    warn(window_->lostReason());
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
      window_->toggleFullscreen();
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
  if (window_->lost()) return;
  Time time = Clock::now();
  const Frame* frame = pacer_.frameDue(time, limit);
  if (!frame) return;
  // The window's thread draws it; what the program pays is the rendering and the hand-over.
  window_->show(*frame);
  pacer_.shown(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - time));
}

void SdlHost::toggleMute() {
  bool mute = !audio_.muted();
  audio_.setMuted(mute);
  if (!mute && !audio_.isOpen() && !soundFailed_) openSound();
  window_->setTitle(mute ? "tupix (sound off)" : "tupix");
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
