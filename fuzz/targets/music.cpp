// Music strings: each line of the input one string played in turn (settings carry over, as in
// the courseware), on a machine whose host checks the speaker's timeline and renders its start
// as sound.
#include "services/music.h"

#include <array>
#include <cmath>

#include "fuzz_support.h"
#include "host/headless/headless_host.h"
#include "host/record/recorder.h"
#include "host/sound/synth.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/timing.h"

using namespace tupix;

namespace {

// Sound is rendered for this long; the timeline is checked for the whole run.
constexpr std::uint64_t kRenderedSamples = kSampleRate / 4;

class ListeningHost : public HeadlessHost {
 public:
  explicit ListeningHost(Recorder& recorder) : HeadlessHost({}, kNever, recorder) {}

  void speaker(Tick tick, std::uint32_t divisor) override {
    fuzz::require(tick >= lastChange_, "speaker changes come in tick order");
    fuzz::require(tick <= now(), "no speaker change lies in the future");
    fuzz::require(divisor == 0 || (divisor >= kMinDivisor && divisor <= kMaxDivisor),
                  "the divisor is one the 8253 takes");
    lastChange_ = tick;
    divisor_ = divisor;
    if (synth_.position() >= kRenderedSamples) return;
    render(std::min(Synth::finalBefore(tick), kRenderedSamples));
    synth_.change(tick, divisor);
  }

  void finish() { render(std::min(Synth::sampleAt(now()), kRenderedSamples)); }
  bool speakerOn() const { return divisor_ != 0; }

 private:
  void render(std::uint64_t until) {
    std::array<std::int16_t, 1024> chunk;
    while (synth_.position() < until) {
      std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>(chunk.size(), until - synth_.position()));
      synth_.render(chunk.data(), n);
    }
  }

  Tick lastChange_ = 0;
  std::uint32_t divisor_ = 0;  // the speaker as the last change left it
  Synth synth_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Recorder recorder;
  ListeningHost host(recorder);
  Machine machine(host);
  MusicPlayer music(machine);
  try {
    for (std::size_t at = 0; at <= text.size();) {
      std::size_t end = std::min(text.find('\n', at), text.size());
      music.play(text.substr(at, end - at));
      at = end + 1;
    }
    music.stopAll();
  } catch (const ProgramEnd& end) {
    fuzz::require(end.kind == ProgramEnd::Kind::Fatal && end.status == 5,
                  "a bad music string ends the program with Illegal function call");
    music.stopAll();
  }
  const MusicState& state = music.state();
  fuzz::require(state.octave >= kLowestOctave && state.octave <= kHighestOctave,
                "the octave stays within 0-6");
  fuzz::require(state.tempo >= 32 && state.tempo <= 255, "the tempo stays within 32-255");
  fuzz::require(state.length >= 1 && state.length <= 64, "the length stays within 1-64");
  fuzz::require(!host.speakerOn(), "stopping silences the speaker");
  host.finish();
  return 0;
}
