#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "host/png.h"
#include "host/sdl/quiet_stderr.h"
#include "machine/program_end.h"

namespace tupix {

namespace {

using Clock = std::chrono::steady_clock;
constexpr RealClock::Time kNoDeadline = RealClock::Time::max();
// The exit status when the display went away under the window.
constexpr int kDisplayLost = 3;

// The CGA blinks text every 16 frames and the cursor every 8, of about 60 a second.
constexpr std::int64_t kFramesPerSecond = 60;
constexpr std::int64_t kCursorFrames = 8;
constexpr std::int64_t kTextFrames = 16;

// The longest a changed screen waits for a moment when drawing it cannot delay the program.
constexpr std::chrono::milliseconds kLongestHold{100};

std::int64_t framesSince(RealClock::Time start, RealClock::Time time) {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time - start).count();
  return nanos < 0 ? 0 : nanos * kFramesPerSecond / 1000000000;
}

RealClock::Time frameTime(RealClock::Time start, std::int64_t frame) {
  return start +
         std::chrono::nanoseconds((frame * 1000000000 + kFramesPerSecond - 1) / kFramesPerSecond);
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(Settings settings, Recorder& recorder, std::string& error) {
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
  return std::unique_ptr<SdlHost>(new SdlHost(std::move(settings), recorder, std::move(display)));
}

SdlHost::SdlHost(Settings settings, Recorder& recorder, std::unique_ptr<WindowDisplay> display)
    : settings_(std::move(settings)),
      recorder_(recorder),
      display_(std::move(display)),
      events_(EventWait::forWindow(SDL_GetWindowFromID(display_->windowId()))),
      audio_(clock_),
      frameInterval_(std::chrono::nanoseconds(1000000000 / display_->refreshRate())) {
  // The PC has no mouse: its movements need not wake a waiting program.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
    SDL_EventState(type, SDL_IGNORE);
  SDL_StartTextInput();
}

SdlHost::~SdlHost() {
  if (endRequest_) endRequest_->setWake(nullptr);
  audio_.close();
  if (events_->lost()) {
    // Nothing may touch the window system any more: the window stays as it is until the end.
    (void)display_.release();
    return;
  }
  display_.reset();
  SDL_Quit();
}

void SdlHost::endOn(EndRequest& request) {
  endRequest_ = &request;
  request.setWake([this] { events_->wake(); });
}

void SdlHost::begin(const Cga& cga) {
  cga_ = &cga;
  audio_.setSource([this](std::int64_t first, std::int16_t* out, std::size_t count) {
    sound_.fill(first, out, count);
  });
  if (settings_.mute) {
    audio_.setMuted(true);
    display_->setTitle("tupix (sound off)");
  } else {
    openSound();
  }
  audio_.restart([this] { clock_.restart(); });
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
  Time deadline = std::min({limit, nextListKey(), presentationDue(Clock::now(), limit)});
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
    wait(keys, std::min({target, nextListKey(), presentationDue(Clock::now(), target)}));
  }
}

void SdlHost::speaker(Tick tick, std::uint32_t divisor) {
  sound_.change(tick, divisor, !soundFailed_ && !audio_.muted());
}

void SdlHost::ended(const Cga& cga) {
  recorder_.dump(now(), cga);
  presentIfDue(kNoDeadline);
}

void SdlHost::pump(KeyboardBuffer& keys) {
  SDL_Event event;
  while (!events_->lost() && SDL_PollEvent(&event)) handle(event, keys);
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
  events_->wait(timeout);
  pump(keys);
}

void SdlHost::endIfAsked() {
  if (endThrown_) return;
  ProgramEnd end;
  end.kind = ProgramEnd::Kind::Exit;
  if (events_->lost()) {
    warn(events_->lostReason());
    end.status = kDisplayLost;
  } else if (!quitAsked_ && !(endRequest_ && endRequest_->requested())) {
    return;
  }
  endThrown_ = true;
  throw end;
}

void SdlHost::handle(const SDL_Event& event, KeyboardBuffer& keys) {
  switch (event.type) {
    case SDL_QUIT:
      quitAsked_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitAsked_ = true;
      windowChanged_ = true;
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (!event.adevice.iscapture && audio_.removed(event.adevice.which)) {
        soundFailed_ = true;
        warn("the sound device went away; going on without sound");
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      display_->texturesLost();
      windowChanged_ = true;
      break;
    case SDL_KEYDOWN:
      type(keys, translator_.keyDown(event.key.keysym, event.key.repeat != 0));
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
  for (Keystroke key : typed.keys)
    if (!keys.push(key)) audio_.beep();  // the BIOS refuses a 16th keystroke
  if (typed.ctrlBreak) keys.ctrlBreak();
  switch (typed.action) {
    case HostAction::ToggleFullscreen:
      display_->toggleFullscreen();
      windowChanged_ = true;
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
  bool typed = false;
  Tick tick = clock_.now();
  while (nextKey_ < settings_.keys.size()) {
    const KeyToken& token = settings_.keys[nextKey_];
    bool due = token.at == kNever ? atPoll && !typed : token.at <= tick;
    if (!due) break;
    ++nextKey_;
    typed = true;
    if (token.ctrlBreak) {
      keys.ctrlBreak();
    } else if (!keys.push(token.key)) {
      audio_.beep();
    }
    // A key without a tick is typed alone, at a poll that found the keyboard empty.
    if (token.at == kNever) break;
  }
  return typed;
}

SdlHost::Time SdlHost::nextListKey() const {
  if (nextKey_ >= settings_.keys.size()) return kNoDeadline;
  Tick at = settings_.keys[nextKey_].at;
  return at == kNever ? kNoDeadline : clock_.timeOf(at);
}

SdlHost::Blinking SdlHost::blinking() {
  if (cga_->generation() == blinkCheckedGeneration_) return blinking_;
  blinkCheckedGeneration_ = cga_->generation();
  blinking_ = Blinking{};
  if (!cga_->isText()) return blinking_;
  blinking_.cursor = cga_->cursorVisible();
  int page = cga_->visualPage();
  for (int row = 0; row < Cga::kRows && !blinking_.text; ++row)
    for (int column = 0; column < cga_->columns() && !blinking_.text; ++column)
      blinking_.text = (cga_->cell(page, row, column).attribute & 0x80) != 0;
  return blinking_;
}

RenderOptions SdlHost::wanted(Time time) {
  Blinking blinks = blinking();
  std::int64_t frame = framesSince(clock_.start(), time);
  RenderOptions options;
  options.showCursor = true;
  // A phase that shows nothing is held still, so that it asks for no frames.
  options.cursorOn = !blinks.cursor || (frame / kCursorFrames) % 2 == 0;
  options.blinkOn = !blinks.text || (frame / kTextFrames) % 2 == 0;
  return options;
}

bool SdlHost::differs(const RenderOptions& want) const {
  return windowChanged_ || cga_->generation() != shownGeneration_ ||
         want.cursorOn != shownOptions_.cursorOn || want.blinkOn != shownOptions_.blinkOn;
}

SdlHost::Time SdlHost::presentationDue(Time time, Time limit) {
  if (!cga_) return kNoDeadline;
  Time due = kNoDeadline;
  if (differs(wanted(time))) {
    if (unshownSince_ == kNoDeadline) unshownSince_ = time;
    due = std::max(time, lastPresent_ + frameInterval_);
  } else {
    Blinking blinks = blinking();
    if (!blinks.cursor && !blinks.text) return kNoDeadline;
    std::int64_t period = blinks.cursor ? kCursorFrames : kTextFrames;
    std::int64_t frame = framesSince(clock_.start(), time);
    due = frameTime(clock_.start(), (frame / period + 1) * period);
  }
  // Drawing must not make the program late for the moment the machine changes (the next
  // tone): a frame that would not be done by then waits until after it. Yet never for long,
  // or where drawing is slow the picture would stop while music plays.
  if (limit != kNoDeadline && due + presentCost_ > limit) {
    if (unshownSince_ == kNoDeadline) return kNoDeadline;  // a blink can skip a turn
    due = std::max(due, unshownSince_ + kLongestHold);
  }
  return due;
}

void SdlHost::presentIfDue(Time limit) {
  if (events_->lost()) return;
  Time time = Clock::now();
  if (presentationDue(time, limit) > time) return;
  RenderOptions want = wanted(time);
  render(*cga_, want, frame_);
  display_->show(frame_);
  shownGeneration_ = cga_->generation();
  shownOptions_ = want;
  windowChanged_ = false;
  lastPresent_ = time;
  unshownSince_ = kNoDeadline;
  // How long a frame takes, as an average of the last few.
  auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - time);
  presentCost_ = (presentCost_ * 3 + spent) / 4;
}

void SdlHost::toggleMute() {
  bool mute = !audio_.muted();
  audio_.setMuted(mute);
  if (!mute && !audio_.isOpen() && !soundFailed_) openSound();
  display_->setTitle(mute ? "tupix (sound off)" : "tupix");
}

void SdlHost::screenshot() {
  if (!cga_) return;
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
  render(*cga_, shownOptions_, shot);
  if (writePng(file, shot))
    warn("screenshot saved as " + file.string());
  else
    warn("cannot save the screenshot as " + file.string());
}

}  // namespace tupix
