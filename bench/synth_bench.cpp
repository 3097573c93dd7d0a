// Samples per second that the synthesiser renders on one core. Real time is 48000 a second.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "host/sound/synth.h"

namespace tupix {
namespace {

using Timeline = std::vector<std::pair<Tick, std::uint32_t>>;

// The animated scene's first cycle: a rest before each staccato note, then its silence.
Timeline animationTune() {
  Timeline tune;
  Tick at = 0;
  for (std::uint32_t divisor : {2281u, 1521u, 1918u, 1280u, 1706u, 1139u, 2560u, 1706u}) {
    tune.emplace_back(at, 2);
    tune.emplace_back(at + 79, divisor);
    tune.emplace_back(at + 138, 2);
    at += 157;
  }
  tune.emplace_back(at, 0);
  return tune;
}

void render(benchmark::State& state, const Timeline& timeline, Tick end) {
  const std::uint64_t samples = Synth::sampleAt(end);
  std::vector<std::int16_t> buffer(1024);
  for (auto _ : state) {
    Synth synth;
    for (const auto& [tick, divisor] : timeline) synth.change(tick, divisor);
    for (std::uint64_t done = 0; done < samples; done += buffer.size()) {
      synth.render(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples));
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations() * samples) / kSampleRate, benchmark::Counter::kIsRate);
}

void BM_AnimationTune(benchmark::State& state) {
  render(state, animationTune(), 1256);
}

// One tone held for ten seconds at the divisor given.
void BM_Tone(benchmark::State& state) {
  render(state, {{0, static_cast<std::uint32_t>(state.range(0))}}, 5826);
}

BENCHMARK(BM_AnimationTune);
BENCHMARK(BM_Tone)->Arg(18356)->Arg(1139)->Arg(150)->Arg(50);

}  // namespace
}  // namespace tupix
