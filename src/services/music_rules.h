#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tupix {

enum class Articulation { Normal, Staccato, Legato };
enum class MusicMode { Foreground, Background };

// The settings a music string changes; kept for the whole run, each string starting from what
// the one before left.
struct MusicState {
  int octave = 4;
  int tempo = 120;  // quarter notes per minute
  int length = 4;   // default note length: 1 whole, 2 half, ... 64 sixty-fourth
  Articulation articulation = Articulation::Normal;
  MusicMode mode = MusicMode::Foreground;
  friend bool operator==(const MusicState&, const MusicState&) = default;
};

// The most ticks a tone lasts: the sequencer's count is 16 bits.
inline constexpr unsigned kMaxToneTicks = 65535;

// One tone for the sequencer: a frequency in Hz (0: silence) and a duration in sequencer ticks.
struct Tone {
  unsigned frequency = 0;
  unsigned ticks = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// The twelve semitones of octave 6 in Hz, C first: equal temperament with A of octave 2 at
// 440 Hz, rounded. Lower octaves are derived from these rounded values, not from exact pitches.
inline constexpr std::array<unsigned, 12> pitchTable = {4186, 4435, 4699, 4978, 5274, 5588,
                                                        5920, 6272, 6645, 7040, 7459, 7902};

inline constexpr int kLowestOctave = 0;
inline constexpr int kHighestOctave = 6;

// The frequency of semitone 0-11 in octave 0-6: the table value halved per octave below 6,
// halves rounded up.
unsigned noteFrequency(int octave, int semitone);

// The ticks of a note or rest of `length` at `tempo` with `dots` dots; nothing when a dot takes
// it past a 16-bit count.
std::optional<unsigned> noteTicks(int tempo, int length, int dots);

// The tones a note of `ticks` becomes under an articulation: the sounding part, then a silent
// part unless that is empty. `count` is 1 or 2.
struct ArticulatedNote {
  std::array<Tone, 2> tones;
  int count = 0;
};
ArticulatedNote articulate(unsigned frequency, unsigned ticks, Articulation articulation);

}  // namespace tupix
