#include "services/music_rules.h"

#include <algorithm>

namespace tupix {

namespace {

// A whole note at tempo 1, in ticks.
constexpr unsigned kWholeNoteTicks = 139776;

// Sounding part of a note as a fraction of its length, per articulation; the silent part is
// the note's length divided by `silentDivisor`.
struct Split {
  unsigned numerator;
  unsigned denominator;
  unsigned silentDivisor;  // 0: no silent part
};

constexpr Split splitOf(Articulation articulation) {
  switch (articulation) {
    case Articulation::Normal:
      return {7, 8, 8};
    case Articulation::Staccato:
      return {3, 4, 4};
    case Articulation::Legato:
      break;
  }
  return {1, 1, 0};
}

}  // namespace

unsigned noteFrequency(int octave, int semitone) {
  const unsigned pitch = pitchTable[static_cast<std::size_t>(semitone)];
  const int shift = kHighestOctave - octave;
  if (shift == 0) return pitch;
  return (pitch + (1u << (shift - 1))) >> shift;
}

std::optional<unsigned> noteTicks(int tempo, int length, int dots) {
  unsigned ticks = kWholeNoteTicks / (static_cast<unsigned>(tempo) * static_cast<unsigned>(length));
  for (int dot = 0; dot < dots; ++dot) {
    ticks = ticks * 3 / 2;
    if (ticks > kMaxToneTicks) return std::nullopt;
  }
  if (ticks > kMaxToneTicks) return std::nullopt;
  return ticks;
}

ArticulatedNote articulate(unsigned frequency, unsigned ticks, Articulation articulation) {
  const Split split = splitOf(articulation);
  ArticulatedNote note;
  if (split.silentDivisor == 0) {
    note.tones[0] = {frequency, ticks};
    note.count = 1;
    return note;
  }
  note.tones[0] = {frequency, std::max(1u, ticks * split.numerator / split.denominator)};
  note.count = 1;
  if (const unsigned silent = ticks / split.silentDivisor; silent > 0)
    note.tones[note.count++] = {0, silent};
  return note;
}

}  // namespace tupix
