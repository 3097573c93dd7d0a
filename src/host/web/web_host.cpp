#include "host/web/web_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "host/modules/dosbox/session_files.h"
#include "host/sound/synth.h"
#include "host/text/shown_text.h"
#include "host/web/page_bridge.h"
#include "machine/dos.h"
#include "machine/program_end.h"
#include "machine/render.h"

namespace tupix {

namespace {

using Clock = std::chrono::steady_clock;
// Browsers do not tell a page its display's rate; nearly every display runs at 60 Hz.
constexpr std::chrono::nanoseconds kFrameInterval{1000000000 / 60};
// The page's audio callback asks for a block of samples a while before it is heard (its lead);
// the block's last sample is then at least a margin behind the clock, so that a change the
// program makes late (timers of a busy page fire late) still lands on its sample. The margin
// starts at 25 ms and grows each time a change comes too late for it.
constexpr std::int64_t kFirstMargin = kSampleRate / 40;
constexpr std::int64_t kMarginStep = kSampleRate / 100;
constexpr std::int64_t kLargestMargin = kSampleRate / 5;
// Until the page has said how far ahead it asks.
constexpr std::int64_t kFirstLatency = kSampleRate / 20;
// A tone that starts while the audio context is suspended waits for the context to resume; up
// to this much of it is played late rather than lost.
constexpr std::int64_t kResumeCatchUp = kSampleRate / 10;
// Long enough for the browser to paint a frame (one display frame, and a margin).
constexpr std::chrono::milliseconds kPaintPause{20};
// After a second of silence the page closes its audio context: an open one costs CPU.
constexpr std::int64_t kQuietBeforeSuspend = kSampleRate;

}  // namespace

WebHost::WebHost(Settings settings)
    : settings_(settings),
      live_(*this, kFrameInterval),
      feed_(live_.clock(), kFirstLatency),
      lateMargin_(kFirstMargin) {
  feed_.setMuted(settings_.mute);
  feed_.setSource([this](std::int64_t first, std::int16_t* out, std::size_t count) {
    sound_.fill(first, out, count);
  });
  page::attach(this);
}

WebHost::~WebHost() {
  page::detach();
}

void WebHost::start(const Cga& display) {
  live_.clock().restart();
  feed_.restart();
  live_.attach(display);
}

void WebHost::idle(KeyboardBuffer& keys, Tick until, Tick emptySince) {
  (void)emptySince;  // a page waits for its user as long as it takes
  live_.idle(keys, until);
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
  // A change that comes after its sound was rendered is heard late: the program runs later
  // than the margin allows (a busy machine), so the margin grows.
  auto at = static_cast<std::int64_t>(Synth::sampleAt(tick));
  if (audio_ == Audio::Running && at < renderedTo_)
    lateMargin_ = std::min(lateMargin_ + (renderedTo_ - at) + kMarginStep, kLargestMargin);
  bool wasSounding = Synth::audible(divisor_);
  divisor_ = divisor;
  // Silent tones set a wave above hearing: silence, for the output as for the ear.
  bool sounding = Synth::audible(divisor);
  if (wasSounding && !sounding) silentFrom_ = tick;
  sound_.change(tick, divisor, audio_ == Audio::Running);
  if (sounding) resumeSound(tick);
}

void WebHost::resumeSound(Tick from) {
  if (audio_ != Audio::Suspended || feed_.muted()) return;
  audio_ = Audio::Running;
  quietSamples_ = 0;
  feed_.restart(static_cast<std::int64_t>(Synth::sampleAt(from)), kResumeCatchUp);
  page::resumeAudio();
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
  feed_.beep();
  resumeSound(now());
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

bool WebHost::fillAudio(std::int16_t* out, int count, double lead, double& first) {
  if (count <= 0 || audio_ == Audio::Suspended) return false;
  if (audio_ == Audio::None) {
    audio_ = Audio::Running;
    feed_.restart();
  }
  auto samples = static_cast<std::size_t>(count);
  // A block is heard `lead` from now; its last sample must be behind the clock by the margin
  // for late changes, so the latency covers the largest lead of late plus the block.
  auto leadSamples = static_cast<std::int64_t>(std::max(lead, 0.0) * kSampleRate / 1000);
  leadThisSecond_ = std::max(leadThisSecond_, leadSamples);
  leadSamplesLeft_ -= count;
  if (leadSamplesLeft_ <= 0) {
    leadLastSecond_ = leadThisSecond_;
    leadThisSecond_ = leadSamples;
    leadSamplesLeft_ = kSampleRate;
  }
  feed_.setLatency(std::max(leadThisSecond_, leadLastSecond_) + count + lateMargin_);
  // Silent for a while: what the feed renders now, behind the clock, is silence too.
  bool settled =
      !Synth::audible(divisor_) &&
      static_cast<std::int64_t>(Synth::sampleAt(now())) >
          static_cast<std::int64_t>(Synth::sampleAt(silentFrom_)) + feed_.latency() + lateMargin_;
  Time playAt = Clock::now() + std::chrono::microseconds(std::llround(std::max(lead, 0.0) * 1000));
  std::int64_t start = feed_.fill(out, samples, settled, playAt);
  first = static_cast<double>(start);
  std::int64_t end = start + count;
  renderedTo_ = std::max(renderedTo_, end);
  bool quiet = feed_.muted() ||
               (!Synth::audible(divisor_) &&
                end > static_cast<std::int64_t>(Synth::sampleAt(silentFrom_)) + Synth::kLookAhead &&
                !feed_.beeping(end));
  quietSamples_ = quiet ? quietSamples_ + count : 0;
  if (quietSamples_ < kQuietBeforeSuspend) return true;
  audio_ = Audio::Suspended;
  return false;
}

void WebHost::setMuted(bool mute) {
  feed_.setMuted(mute);
  page::setMuted(mute);
  if (!mute && Synth::audible(divisor_)) resumeSound(now());
}

void WebHost::saveScreenshot(const Frame& shot) {
  page::saveScreenshot(shot);
}

}  // namespace tupix
