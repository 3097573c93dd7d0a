#include "host/sound/synth.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

#include "support/harness.h"

namespace tupix {
namespace {

using harness::ProgramRun;
using harness::TempDir;

constexpr double kClock = 1193180;

struct Wav {
  std::uint32_t rate = 0;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

Wav readWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  Wav wav;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
      bytes.compare(8, 8, "WAVEfmt ") != 0 || bytes.compare(36, 4, "data") != 0 ||
      le(bytes, 4, 4) != bytes.size() - 8 || le(bytes, 40, 4) != bytes.size() - 44) {
    ADD_FAILURE() << "not a complete WAV file: " << path;
    return wav;
  }
  wav.format = static_cast<std::uint16_t>(le(bytes, 20, 2));
  wav.channels = static_cast<std::uint16_t>(le(bytes, 22, 2));
  wav.rate = le(bytes, 24, 4);
  wav.bits = static_cast<std::uint16_t>(le(bytes, 34, 2));
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
    wav.samples.push_back(static_cast<std::int16_t>(le(bytes, at, 2)));
  return wav;
}

// Plays `text` in a headless run that records its sound, ends the run, and returns the WAV.
Wav recordRun(std::string_view text, Tick* end = nullptr) {
  TempDir dir;
  ProgramRun run("", ".", 2000);
  std::string error;
  EXPECT_TRUE(run.recorder.openSound(dir.path() / "run.wav", error)) << error;
  if (text == "bell")
    run.cw.screen.print("\x07");
  else
    run.cw.music.play(text);
  ProgramEnd exit;
  try {
    for (;;) run.cw.keyboard.pollKey();  // until the idle limit
  } catch (const ProgramEnd& idle) {
    exit = idle;
  }
  run.cw.platform.finish(exit);
  if (end) *end = run.machine.now();
  return readWav(dir.path() / "run.wav");
}

// Frequency from the rising zero crossings in [from, to), interpolated between samples.
double measureFrequency(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at =
          static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  return (crossings - 1) / (last - first) * kSampleRate;
}

void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / len);
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Level in dB of every bin of a Blackman-Harris windowed spectrum of n samples from `from`.
std::vector<double> spectrum(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n) {
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = w * s[from + i];
  }
  fft(a);
  std::vector<double> db(n / 2);
  for (std::size_t b = 0; b < n / 2; ++b) db[b] = 20 * std::log10(std::abs(a[b]) + 1e-9);
  return db;
}

TEST(SoundFile, HeadlessRunWritesTheWholeRunFromTickZero) {
  Tick end = 0;
  Wav wav = recordRun("MLP4C", &end);
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.rate, 48000u);
  EXPECT_EQ(end, 291u + 2000);  // play returns as the note starts; then the idle limit
  ASSERT_EQ(wav.samples.size(), Synth::sampleAt(end));
  // Silent through the rest; the note starts at tick 291 and stops at 582.
  const std::size_t start = Synth::sampleAt(291), stop = Synth::sampleAt(582);
  auto loudest = [&](std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{wav.samples[i]}));
    return peak;
  };
  EXPECT_EQ(loudest(0, start - Synth::kLookAhead), 0);
  EXPECT_GT(loudest(start, start + 48), 4000);
  EXPECT_GT(loudest(stop - 48, stop), 4000);
  EXPECT_EQ(loudest(stop + Synth::kLookAhead, wav.samples.size()), 0);
}

// The pitch is the 8253's: 1193180 / floor(1193180 / f), which for the top note lies 0.7%
// above the nominal frequency.
TEST(SoundFile, TonesSoundAtTheTimersFrequency) {
  struct Case {
    std::string_view text;
    double divisor;
    Tick ticks;
  };
  for (const Case& c :
       {Case{"MLO4C1", 1139, 1164}, Case{"MLO0C1", 18356, 1164}, Case{"MLO3F1", 1706, 1164},
        Case{"MLO6B1", 150, 1164}, Case{"bell", 1491, 128}}) {
    Wav wav = recordRun(c.text);
    const double expected = kClock / c.divisor;
    const std::size_t to = Synth::sampleAt(c.ticks - 5);
    const double measured = measureFrequency(wav.samples, Synth::sampleAt(20), to);
    EXPECT_NEAR(measured, expected, expected * 0.001) << c.text;
    RecordProperty(std::string(c.text) + " Hz", std::to_string(measured));
  }
}

// Nothing but the harmonics of the tone (odd ones, and faint even ones since an odd count makes
// the high half-cycle one clock longer): whatever folds back from above half the sample rate
// lies far below the fundamental.
TEST(SoundFile, AliasProductsOfA1047HzToneAreFarBelowIt) {
  Wav wav = recordRun("MLO4C1");
  constexpr std::size_t n = 32768;
  const std::vector<double> db = spectrum(wav.samples, Synth::sampleAt(100), n);
  const double f0 = kClock / 1139;
  const double binHz = double{kSampleRate} / n;
  auto nearHarmonic = [&](std::size_t bin) {
    const double hz = static_cast<double>(bin) * binHz;
    const double k = std::round(hz / f0);
    return std::abs(hz - k * f0) < 8 * binHz;
  };
  const auto fundamental = static_cast<std::size_t>(std::round(f0 / binHz));
  const double peak = *std::max_element(db.begin() + fundamental - 4, db.begin() + fundamental + 5);
  double worst = -1e9;
  for (std::size_t b = 0; b < db.size(); ++b)
    if (!nearHarmonic(b)) worst = std::max(worst, db[b]);
  EXPECT_LE(worst, peak - 50);
  RecordProperty("alias dB below fundamental", std::to_string(peak - worst));
  std::printf("alias products: %.1f dB below the fundamental\n", peak - worst);
}

// The synthesiser on its own: rendering in pieces gives the same samples as in one go, silent
// tones and an idle speaker are exact silence, and a change of tone makes no edge steeper or
// higher than the square wave's own.
std::vector<std::int16_t> renderTune(const std::vector<std::size_t>& pieces) {
  Synth synth;
  const std::vector<std::pair<Tick, std::uint32_t>> tune = {
      {10, 2281}, {69, 2}, {88, 1521}, {147, 1918}, {206, 2}, {225, 150}, {300, 0}, {350, 18356}};
  for (const auto& [tick, divisor] : tune) synth.change(tick, divisor);
  synth.change(500, 0);
  std::vector<std::int16_t> out(Synth::sampleAt(520));
  std::size_t done = 0;
  for (std::size_t i = 0; done < out.size(); ++i) {
    const std::size_t n = std::min(pieces[i % pieces.size()], out.size() - done);
    synth.render(out.data() + done, n);
    done += n;
  }
  return out;
}

TEST(Synth, RendersTheSameInAnyPieces) {
  const std::vector<std::int16_t> whole = renderTune({1 << 20});
  EXPECT_EQ(renderTune({1}), whole);
  EXPECT_EQ(renderTune({7, 1000, 33, 4096, 1}), whole);
}

TEST(Synth, SilenceIsExact) {
  const std::vector<std::int16_t> s = renderTune({4096});
  auto silent = [&](Tick from, Tick to) {
    for (std::size_t i = Synth::sampleAt(from) + Synth::kLookAhead;
         i + Synth::kLookAhead < Synth::sampleAt(to); ++i)
      if (s[i] != 0) return false;
    return true;
  };
  EXPECT_TRUE(silent(0, 10));
  EXPECT_TRUE(silent(70, 88));  // the silent tone; the 523 Hz one ends within a half-cycle
  EXPECT_TRUE(silent(207, 225));
  EXPECT_TRUE(silent(300, 350));
  EXPECT_TRUE(silent(500, 520));
  EXPECT_FALSE(silent(20, 60));
}

TEST(Synth, NoClickAtToneBoundaries) {
  const std::vector<std::int16_t> s = renderTune({4096});
  auto extremes = [&](std::size_t from, std::size_t to) {
    int peak = 0, slope = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
      peak = std::max(peak, std::abs(int{s[i]}));
      slope = std::max(slope, std::abs(s[i] - s[i - 1]));
    }
    return std::pair{peak, slope};
  };
  // Steady parts of the 523 Hz, 784 Hz and 622 Hz tones.
  int steadyPeak = 0, steadySlope = 0;
  for (auto [from, to] : {std::pair<Tick, Tick>{20, 60}, {98, 140}, {157, 200}}) {
    auto [peak, slope] = extremes(Synth::sampleAt(from), Synth::sampleAt(to));
    steadyPeak = std::max(steadyPeak, peak);
    steadySlope = std::max(steadySlope, slope);
  }
  auto [peak, slope] = extremes(0, Synth::sampleAt(220));
  EXPECT_LE(peak, steadyPeak * 1.01);
  EXPECT_LE(slope, steadySlope * 1.01);
}

// The real program with --wav: a run that makes no sound writes silence of the run's length.
TEST(SoundFile, ProgramWritesTheWavOption) {
  TempDir dir;
  harness::writeCourseware(dir);
  harness::ProcessResult result = harness::runProgram(
      dir.path(),
      {"--video=none", "--wav=run.wav", "--trace=run.trace", "--keys=esc space space space enter"});
  ASSERT_EQ(result.status, 0) << result.errors;
  std::ifstream trace(dir.path() / "run.trace");
  std::string line, last;
  while (std::getline(trace, line)) last = line;
  ASSERT_EQ(last.substr(last.find(' ')), " exit 0");
  const Tick end = std::stoull(last);
  Wav wav = readWav(dir.path() / "run.wav");
  EXPECT_EQ(wav.rate, 48000u);
  EXPECT_EQ(wav.samples.size(), Synth::sampleAt(end));
  EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](auto v) { return v == 0; }));

  EXPECT_EQ(harness::runProgram(dir.path(), {"--video=none", "--wav=missing/run.wav"}).status, 2);
}

}  // namespace
}  // namespace tupix
