#include "host/web/web_host.h"

#include <algorithm>
#include <chrono>

#include "host/modules/dosbox/session_files.h"
#include "host/sound/real_clock.h"
#include "host/text/shown_text.h"
#include "host/web/page_bridge.h"
#include "machine/dos.h"
#include "machine/program_end.h"
#include "machine/render.h"
#include "machine/timing.h"

namespace tupix {

namespace {

using Clock = std::chrono::steady_clock;
// Browsers do not tell a page its display's rate; nearly every display runs at 60 Hz.
constexpr std::chrono::nanoseconds kFrameInterval{1000000000 / 60};
// How far ahead of the clock the sound goes to the page where the program has decided it (up
// to its next change of its own): time for the page's requests to come late while a tone goes
// on. A change the program makes on a key is heard at most this much late.
constexpr std::chrono::milliseconds kSoundAhead{50};
// Long enough for the browser to paint a frame (one display frame, and a margin).
constexpr std::chrono::milliseconds kPaintPause{20};

}  // namespace

WebHost::WebHost(Settings settings) : settings_(settings), live_(*this, kFrameInterval) {
  sound_.setMuted(settings_.mute);
  page::attach(this);
}

WebHost::~WebHost() {
  page::detach();
}

void WebHost::start(const Cga& display) {
  live_.clock().restart();
  live_.attach(display);
}

void WebHost::idle(KeyboardBuffer& keys, Tick until, Tick emptySince) {
  (void)emptySince;  // a page waits for its user as long as it takes
  finalUntil_ = until;
  live_.idle(keys, until);
}

void WebHost::sleepUntil(KeyboardBuffer& keys, Tick tick) {
  finalUntil_ = tick;
  live_.sleepUntil(keys, tick);
}

void WebHost::resting() {
  // The first picture is up and the program waits for its user: time to make the synthesiser.
  // It takes tens of milliseconds, which would hold the picture back from the screen: the
  // first rest lets the browser paint (see waitUntil), the next one makes it.
  if (soundPrepared_) return;
  if (!paintedFirst_) {
    pauseForPaint_ = true;
    return;
  }
  sound_.prepare();
  soundPrepared_ = true;
}

void WebHost::trace(Tick tick, std::string_view event) {
  if (settings_.reportEvents) page::event(static_cast<double>(tick), event);
}

void WebHost::warn(std::string_view text) {
  page::warn(text);
}

void WebHost::speaker(Tick tick, std::uint32_t divisor) {
  sound_.speaker(tick, divisor);
}

bool WebHost::pumpSound(bool askedByPage) {
  if (askedByPage) soundOutput_ = true;
  if (!soundOutput_) return false;
  const Tick clock = now();
  std::optional<SoundStream::Block> block =
      sound_.next(clock, std::min(clock + durationToTicks(kSoundAhead), finalUntil_), samples_);
  if (!block) return sound_.live();
  // How long ago the first sample was due: the page places the stream by it.
  double age =
      std::chrono::duration<double, std::milli>(Clock::now() - live_.clock().start()).count() -
      static_cast<double>(block->first) * 1000.0 / kSampleRate;
  if (!page::playSamples(block->first, samples_.data(), samples_.size(), age, block->start)) {
    sound_.lost();
    soundOutput_ = false;
  }
  return sound_.live();
}

void WebHost::tellScreen(const Cga& cga) {
  std::string text = shownText(cga);
  SpokenScreen spoken = spokenScreen(cga);
  if (text == toldText_ && spoken == toldSpoken_) return;
  page::screenText(text, spoken.text, spoken.labels, announcement(toldSpoken_, spoken));
  toldText_ = std::move(text);
  toldSpoken_ = std::move(spoken);
}

std::string WebHost::screenText() const {
  const Cga* cga = live_.pacer().cga();
  return cga ? shownText(*cga) : std::string();
}

void WebHost::copyText(const std::string& text) {
  page::copyText(text);
}

void WebHost::screenWaiting(const Cga& cga) {
  tellScreen(cga);
  if (!settings_.reportEvents) return;
  // A test driver compares each wait's screen: it is drawn as it is, held back or not.
  ++waits_;
  live_.presentNow();
  page::event(static_cast<double>(now()), "shown " + std::to_string(waits_));
}

void WebHost::ended(const Cga& cga, const ProgramEnd& end) {
  (void)end;
  tellScreen(cga);
  finalUntil_ = kNever;  // the run has made its last change
  // The last screen stays on the canvas: shown as soon as the pacer allows.
  while (canShow() && live_.pacer().shownGeneration() != cga.generation()) {
    Time due = live_.presentationDue(kNoDeadline);
    if (due > Clock::now()) waitUntil(due);
    live_.presentIfDue(kNoDeadline);
  }
  if (settings_.reportEvents) page::event(static_cast<double>(now()), "screen shown");
}

ModuleRoute WebHost::routeModule(const std::filesystem::path& file, bool dosProgram) {
  ModuleRoute route;
  if (sameDosName(file.filename().string(), kOwnDosFile)) {
    route.kind = ModuleRoute::Kind::ThisProgram;
  } else if (!dosProgram) {
    route.kind = ModuleRoute::Kind::Native;  // the page says that it cannot run it
  } else {
    route.kind = ModuleRoute::Kind::DosEmulator;  // the page's emulator, once this run is over
  }
  return route;
}

bool WebHost::keyEvent(bool down, const char* code, const char* key, std::uint32_t modifiers,
                       bool repeat) {
  Typed typed = keyboard_.event(down, code, key, modifiers, repeat);
  if (!DomKeyboard::took(typed)) return false;
  typed_.push_back(typed);
  // The host's own keys act inside the key's event: browsers allow full screen only there.
  live_.act(typed.action);
  page::wake();
  return true;
}

void WebHost::takeInput(KeyboardBuffer& keys) {
  for (const Typed& typed : typed_) live_.type(keys, typed);
  typed_.clear();
}

void WebHost::beep() {
  sound_.beep(now());
}

void WebHost::toggleFullscreen() {
  page::toggleFullscreen();
}

void WebHost::stop() {
  stopAsked_ = true;
  page::wake();
}

std::optional<int> WebHost::endAsked() {
  if (stopAsked_) return 0;
  return std::nullopt;
}

void WebHost::waitUntil(Time deadline) {
  if (pauseForPaint_) {
    pauseForPaint_ = false;
    paintedFirst_ = true;
    deadline = std::min(deadline, Clock::now() + kPaintPause);
  }
  // The sound up to here is final: the page has it before the program sleeps.
  pumpSound(false);
  if (deadline == kNoDeadline) {
    page::wait(-1);
    return;
  }
  auto remaining = deadline - Clock::now();
  if (remaining <= Clock::duration::zero()) return;
  // Whole milliseconds, rounded up: never wake before the deadline.
  page::wait(static_cast<double>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count()));
}

void WebHost::resized(int width, int height) {
  canvas_.resized(width, height);
  live_.pacer().windowChanged();
  page::wake();
}

void WebHost::show(const Frame& frame) {
  canvas_.show(frame);
}

void WebHost::setMuted(bool mute) {
  sound_.setMuted(mute);
  page::setMuted(mute);
  // A tone under way is heard from now on: the program hands it over when it sleeps again.
  if (!mute) page::wake();
}

void WebHost::saveScreenshot(const Frame& shot) {
  page::saveScreenshot(shot);
}

}  // namespace tupix
