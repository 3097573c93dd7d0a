#include "services/music.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "services/fatal_error.h"

namespace tupix {

namespace {

constexpr int kEnd = -1;

[[noreturn]] void illegal() {
  fatalError(ErrorCode::IllegalFunctionCall, at::play);
}

// The characters of a music string one at a time, upper case, with blanks and semicolons
// skipped wherever they stand.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  int peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
    if (pos_ == text_.size()) return kEnd;
    const char c = text_[pos_];
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c);
  }
  int take() {
    const int c = peek();
    if (c != kEnd) ++pos_;
    return c;
  }
  bool takeIf(int c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool digitNext() {
    const int c = peek();
    return c >= '0' && c <= '9';
  }

  // A run of digits; any length, held without overflow above every range the language has.
  int digits() {
    constexpr int kCeiling = 1000000;
    int value = 0;
    while (digitNext()) value = std::min(kCeiling, value * 10 + (take() - '0'));
    return value;
  }

  // A number where one must stand: an optional sign, then digits; out of [low, high] is fatal.
  int number(int low, int high) {
    bool negative = false;
    if (!takeIf('+')) negative = takeIf('-');
    if (!digitNext()) illegal();
    const int value = negative ? -digits() : digits();
    if (value < low || value > high) illegal();
    return value;
  }

  int dots() {
    int count = 0;
    // Every dot beyond this one already takes any duration past 16 bits.
    constexpr int kEnough = 64;
    while (takeIf('.')) count = std::min(kEnough, count + 1);
    return count;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A note letter's semitone in its octave, and whether a sharp or a flat may follow it without
// leaving the octave.
struct NoteLetter {
  int semitone;
  bool sharpAllowed;
  bool flatAllowed;
};

constexpr std::array<NoteLetter, 7> kLetters = {{
    {9, true, true},    // A
    {11, false, true},  // B
    {0, true, false},   // C
    {2, true, true},    // D
    {4, false, true},   // E
    {5, true, false},   // F
    {7, true, true},    // G
}};

constexpr int kMaxLength = 64;
constexpr int kMaxNoteNumber = 84;

// What M may be followed by, and what it sets.
void applyMode(int c, MusicState& state) {
  switch (c) {
    case 'N':
      state.articulation = Articulation::Normal;
      return;
    case 'S':
      state.articulation = Articulation::Staccato;
      return;
    case 'L':
      state.articulation = Articulation::Legato;
      return;
    case 'F':
      state.mode = MusicMode::Foreground;
      return;
    case 'B':
      state.mode = MusicMode::Background;
      return;
  }
  illegal();
}

}  // namespace

void MusicPlayer::play(std::string_view text) {
  Reader in(text);
  for (int c = in.take(); c != kEnd; c = in.take()) {
    if (c >= 'A' && c <= 'G') {
      const NoteLetter letter = kLetters[static_cast<std::size_t>(c - 'A')];
      int semitone = letter.semitone;
      if (in.takeIf('#') || in.takeIf('+')) {
        if (!letter.sharpAllowed) illegal();
        ++semitone;
      } else if (in.takeIf('-')) {
        if (!letter.flatAllowed) illegal();
        --semitone;
      }
      int length = in.digitNext() ? in.digits() : 0;
      if (length > kMaxLength) illegal();
      if (length == 0) length = state_.length;
      playNote(noteFrequency(state_.octave, semitone), length, in.dots());
      continue;
    }
    switch (c) {
      case 'N': {
        const int n = in.number(0, kMaxNoteNumber);
        const int dots = in.dots();
        if (n == 0)
          playRest(state_.length, dots);
        else
          playNote(noteFrequency((n - 1) / 12, (n - 1) % 12), state_.length, dots);
        break;
      }
      case 'O':
        state_.octave = in.number(kLowestOctave, kHighestOctave);
        break;
      case 'L':
        state_.length = in.number(1, kMaxLength);
        break;
      case 'T':
        state_.tempo = in.number(32, 255);
        break;
      case 'P': {
        const int length = in.number(0, kMaxLength);
        const int dots = in.dots();
        if (length > 0) playRest(length, dots);
        break;
      }
      case 'M':
        applyMode(in.take(), state_);
        break;
      default:
        illegal();
    }
  }
}

void MusicPlayer::playNote(unsigned frequency, int length, int dots) {
  const std::optional<unsigned> ticks = noteTicks(state_.tempo, length, dots);
  if (!ticks) illegal();
  const ArticulatedNote note = articulate(frequency, *ticks, state_.articulation);
  for (int i = 0; i < note.count; ++i) sequencer_.startTone(note.tones[i], state_.mode);
}

void MusicPlayer::playRest(int length, int dots) {
  const std::optional<unsigned> ticks = noteTicks(state_.tempo, length, dots);
  if (!ticks) illegal();
  sequencer_.startTone({0, *ticks}, state_.mode);
}

void MusicPlayer::startTone(unsigned frequency, unsigned ticks) {
  sequencer_.startTone({frequency, ticks}, state_.mode);
}

void MusicPlayer::stopAll() {
  sequencer_.stopAll();
}

}  // namespace tupix
