#include "services/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace tupix {
namespace {

using harness::ProgramRun;
using SpeakerChange = harness::TracingHost::SpeakerChange;

// The "tone F D" events since `from`, as "TICK F D".
std::vector<std::string> tonesSince(const ProgramRun& run, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < run.host.lines.size(); ++i) {
    const std::string& line = run.host.lines[i];
    const std::size_t space = line.find(' ');
    if (line.compare(space + 1, 5, "tone ") == 0)
      out.push_back(line.substr(0, space) + line.substr(space + 5));
  }
  return out;
}

// Plays and reports the fatal error it ended in, or "" when it returned.
std::string playFailure(MusicPlayer& music, std::string_view text) {
  try {
    music.play(text);
  } catch (const ProgramEnd& end) {
    char where[16];
    std::snprintf(where, sizeof where, "%04X:%04X", end.segment, end.offset);
    return end.message + " at " + where;
  }
  return "";
}

// Lets the run idle at the keyboard until the sequencer has nothing left to do.
void pollUntilSilent(ProgramRun& run) {
  for (int polls = 0; run.cw.music.sequencer().sounding(); ++polls) {
    ASSERT_LT(polls, 1000) << "the keyboard wait does not move the clock";
    run.cw.keyboard.pollKey();
  }
}

TEST(Pitch, DerivedFromTheRoundedTableWithHalvesUp) {
  struct Case {
    int octave, semitone;
    unsigned hz;
  };
  for (const Case& c :
       {Case{3, 0, 523}, Case{3, 5, 699}, Case{4, 0, 1047}, Case{0, 0, 65}, Case{3, 8, 831},
        Case{3, 7, 784}, Case{3, 3, 622}, Case{3, 10, 932}, Case{2, 10, 466}, Case{6, 11, 7902},
        Case{6, 0, 4186}, Case{2, 9, 440}, Case{0, 11, 123}, Case{5, 1, 2218}})
    EXPECT_EQ(noteFrequency(c.octave, c.semitone), c.hz) << c.octave << "/" << c.semitone;
}

TEST(Duration, LengthTempoAndDots) {
  struct Case {
    int tempo, length, dots;
    std::optional<unsigned> ticks;
  };
  for (const Case& c :
       {Case{120, 4, 0, 291}, Case{220, 8, 0, 79}, Case{120, 64, 0, 18}, Case{220, 64, 0, 9},
        Case{120, 4, 1, 436}, Case{120, 4, 2, 654}, Case{255, 64, 0, 8}, Case{32, 1, 0, 4368},
        Case{32, 1, 6, 49753}, Case{32, 1, 7, std::nullopt}, Case{255, 64, 22, 58839},
        Case{255, 64, 23, std::nullopt}})
    EXPECT_EQ(noteTicks(c.tempo, c.length, c.dots), c.ticks)
        << c.tempo << " " << c.length << " " << c.dots;
}

TEST(Articulation, SplitsANote) {
  struct Case {
    Articulation articulation;
    unsigned ticks;
    std::vector<Tone> tones;
  };
  for (const Case& c :
       {Case{Articulation::Legato, 79, {{523, 79}}},
        Case{Articulation::Normal, 79, {{523, 69}, {0, 9}}},
        Case{Articulation::Staccato, 79, {{523, 59}, {0, 19}}},
        Case{Articulation::Normal, 7, {{523, 6}}}, Case{Articulation::Staccato, 1, {{523, 1}}},
        Case{Articulation::Normal, 0, {{523, 1}}}}) {
    ArticulatedNote note = articulate(523, c.ticks, c.articulation);
    EXPECT_EQ(std::vector<Tone>(note.tones.begin(), note.tones.begin() + note.count), c.tones)
        << c.ticks;
  }
}

// The system's own strings in the order the introduction meets them, each with the state the
// one before left: the tones it starts and the tick at which it returns.
TEST(MusicPlayer, TheSystemsStrings) {
  ProgramRun run;
  struct Case {
    std::string_view text;
    std::vector<std::string> tones;  // "TICK F D"
    Tick returns;
  };
  const std::vector<Case> cases = {
      {"P64", {"0 0 18"}, 0},
      {"P64", {"18 0 18"}, 18},  // waits for the first to run out
      {"t220msl8", {}, 18},
      {"P64", {"36 0 9"}, 36},
      {"p8", {"45 0 79"}, 45},
      {"o3c", {"124 523 59", "183 0 19"}, 183},
      {"p8", {"202 0 79"}, 202},
      {"g", {"281 784 59", "340 0 19"}, 340},
      {"e-", {"359 622 59", "418 0 19"}, 418},
      {"b-", {"437 932 59", "496 0 19"}, 496},
      {"f", {"515 699 59", "574 0 19"}, 574},
      {"o4c", {"593 1047 59", "652 0 19"}, 652},
      {"o2b-", {"671 466 59", "730 0 19"}, 730},
      {"o3f", {"749 699 59", "808 0 19"}, 808},
      {"P64", {"827 0 9"}, 827},
  };
  for (const Case& c : cases) {
    const std::size_t before = run.host.lines.size();
    run.cw.music.play(c.text);
    EXPECT_EQ(tonesSince(run, before), c.tones) << c.text;
    EXPECT_EQ(run.machine.now(), c.returns) << c.text;
  }
  const MusicState expected{3, 220, 8, Articulation::Staccato, MusicMode::Foreground};
  EXPECT_EQ(run.cw.music.state(), expected);
  // Waiting callers keep the speaker on: from the first tone to the last not a single gap.
  for (const SpeakerChange& change : run.host.speakerChanges) EXPECT_NE(change.divisor, 0u);
}

TEST(MusicPlayer, CapitalsSetTheSameState) {
  ProgramRun lower, upper;
  lower.cw.music.play("t220msl8o3");
  upper.cw.music.play("T220MSL8O3");
  EXPECT_EQ(lower.cw.music.state(), upper.cw.music.state());
  EXPECT_EQ(upper.cw.music.state().tempo, 220);
}

// The language from the initial state (tempo 120, length 4, octave 4, normal): the tones a
// string starts and the settings it leaves.
TEST(MusicPlayer, Language) {
  struct Case {
    std::string_view text;
    std::vector<Tone> tones;
    MusicState state = {};
  };
  const MusicState t220{4, 220, 4, Articulation::Normal, MusicMode::Foreground};
  const MusicState legato{4, 120, 4, Articulation::Legato, MusicMode::Foreground};
  const MusicState legatoO3{3, 120, 4, Articulation::Legato, MusicMode::Foreground};
  const std::vector<Case> cases = {
      {"", {}},
      {"  ;; ", {}},
      {"T 2 20", {}, t220},
      {"t;2 2;0", {}, t220},
      {"T+220", {}, t220},
      {"T000220", {}, t220},
      {"C", {{1047, 254}, {0, 36}}},
      {"c.", {{1047, 381}, {0, 54}}},
      {"C . .", {{1047, 572}, {0, 81}}},
      {"MLC", {{1047, 291}}, legato},
      {"ML C 4", {{1047, 291}}, legato},
      {"MLC0", {{1047, 291}}, legato},
      {"MLC64", {{1047, 18}}, legato},
      {"MLC00016", {{1047, 72}}, legato},
      {"MLL16C", {{1047, 72}}, {4, 120, 16, Articulation::Legato, MusicMode::Foreground}},
      {"MLC#D+E-", {{1109, 291}, {1245, 291}, {1245, 291}}, legato},
      {"MLO3A-G#", {{831, 291}, {831, 291}}, legatoO3},
      {"MLD-", {{1109, 291}}, legato},
      {"MLB-", {{1865, 291}}, legato},
      {"MLN1N37N84", {{65, 291}, {523, 291}, {7902, 291}}, legato},
      {"MLN+49.", {{1047, 436}}, legato},
      {"MLN0", {{0, 291}}, legato},
      {"N0..", {{0, 654}}},
      {"P4", {{0, 291}}},
      {"P4.", {{0, 436}}},
      {"P0", {}},
      {"P0..", {}},
      {"P64", {{0, 18}}},
      {"MS", {}, {4, 120, 4, Articulation::Staccato, MusicMode::Foreground}},
      {"MSMN", {}},
      {"MBMF", {}},
      {"MB", {}, {4, 120, 4, Articulation::Normal, MusicMode::Background}},
      {"O0", {}, {0, 120, 4, Articulation::Normal, MusicMode::Foreground}},
      {"O6L1T255", {}, {6, 255, 1, Articulation::Normal, MusicMode::Foreground}},
      {"O-0", {}, {0, 120, 4, Articulation::Normal, MusicMode::Foreground}},
      {"T32L1MLC......", {{1047, 49753}}, {4, 32, 1, Articulation::Legato, MusicMode::Foreground}},
  };
  for (const Case& c : cases) {
    ProgramRun run("", ".", 100000);
    run.cw.music.play(c.text);
    pollUntilSilent(run);
    std::vector<Tone> tones;
    for (const std::string& line : tonesSince(run)) {
      unsigned long long tick;
      Tone tone;
      ASSERT_EQ(std::sscanf(line.c_str(), "%llu %u %u", &tick, &tone.frequency, &tone.ticks), 3);
      tones.push_back(tone);
    }
    EXPECT_EQ(tones, c.tones) << c.text;
    EXPECT_EQ(run.cw.music.state(), c.state) << c.text;
  }
}

TEST(MusicPlayer, FaultsAreIllegalFunctionCalls) {
  for (std::string_view text : {"X",
                                "<",
                                ">",
                                "=",
                                "X$",
                                "!",
                                "\x07",
                                "I",
                                "H",
                                "O",
                                "O7",
                                "O-1",
                                "O+",
                                "O+-3",
                                "OC",
                                "L0",
                                "L65",
                                "L",
                                "LC",
                                "L-4",
                                "T31",
                                "T256",
                                "T",
                                "T99999999999999999999",
                                "P65",
                                "P",
                                "P-1",
                                "N85",
                                "N",
                                "N-1",
                                "C65",
                                "C99999999999",
                                "C4+",
                                "C-4-",
                                "B#",
                                "B+",
                                "C-",
                                "E#",
                                "E+",
                                "F-",
                                "M",
                                "MX",
                                "M1",
                                "MM",
                                "T32L1C.......",
                                "T32L1P.......",
                                "T32L1N49......."}) {
    ProgramRun run;
    EXPECT_EQ(playFailure(run.cw.music, text), "Illegal function call at 0E3B:0A52") << text;
  }
}

TEST(MusicPlayer, WhatCameBeforeAFaultHasTakenEffect) {
  ProgramRun run;
  EXPECT_NE(playFailure(run.cw.music, "MLO2T200C8 L16 E#"), "");
  EXPECT_EQ(run.cw.music.state(),
            (MusicState{2, 200, 16, Articulation::Legato, MusicMode::Foreground}));
  EXPECT_EQ(tonesSince(run), std::vector<std::string>{"0 262 87"});
  EXPECT_TRUE(run.cw.music.sequencer().sounding());
}

TEST(MusicPlayer, AFaultEndsTheRunWithTheReportAndSilence) {
  ProgramRun run;
  ProgramEnd end;
  run.cw.music.play("MLC");
  try {
    run.cw.music.play("Q");
  } catch (const ProgramEnd& thrown) {
    end = run.cw.platform.finish(thrown);
  }
  EXPECT_EQ(end.status, 5);
  EXPECT_TRUE(run.traced("fatal Illegal function call"));
  EXPECT_EQ(run.host.speakerChanges.back(), (SpeakerChange{0, 0}));
}

// A staccato eighth at tempo 220 sounds 59 ticks and is silent 19; a rest of length 8 right
// after it starts exactly when the silence ends, whether the program waits in play or at the
// keyboard meanwhile.
TEST(ToneSequencer, RestAfterAStaccatoNoteStartsWhenItsSilenceEnds) {
  for (bool pollBetween : {false, true}) {
    ProgramRun run;
    run.cw.music.play("t220msl8o3c");
    EXPECT_EQ(run.machine.now(), 59u);
    if (pollBetween) {
      // The first poll after the program's own work passes no time; the next one waits.
      run.cw.keyboard.pollKey();
      EXPECT_EQ(run.machine.now(), 59u);
      run.cw.keyboard.pollKey();
      EXPECT_EQ(run.machine.now(), 78u) << "the keyboard wait ends where the silence ends";
    }
    run.cw.music.play("p8");
    EXPECT_EQ(tonesSince(run), (std::vector<std::string>{"0 523 59", "59 0 19", "78 0 79"}));
    EXPECT_EQ(run.machine.now(), 78u);
    pollUntilSilent(run);
    EXPECT_EQ(run.machine.now(), 157u);
    // 1193180 / 523 = 2281; silence loads 2. Waiting in play keeps the speaker on.
    std::vector<SpeakerChange> expected = {{0, 2281}, {59, 2}, {78, 2}, {157, 0}};
    if (pollBetween) expected = {{0, 2281}, {59, 2}, {78, 0}, {78, 2}, {157, 0}};
    EXPECT_EQ(run.host.speakerChanges, expected) << pollBetween;
    EXPECT_FALSE(run.machine.timer.fast());
  }
}

// The program's work takes no time: a host that wakes it late from a tone's end (a busy page)
// does not move the tones it plays after its work, though the queue ran dry meanwhile.
TEST(ToneSequencer, AHostWakingLateMovesNoTone) {
  ProgramRun run;
  run.host.wakeLate = 30;
  run.cw.music.play("t220msl8o3c");
  EXPECT_EQ(run.machine.now(), 89u) << "woken 30 ticks after the note's end";
  run.cw.music.play("p8");
  EXPECT_EQ(tonesSince(run), (std::vector<std::string>{"0 523 59", "59 0 19", "78 0 79"}));
}

// The keyboard wait stops at every tone end: the idle limit counts from the first empty poll,
// and the run ends there with nothing sounding.
TEST(ToneSequencer, IdleWaitStopsAtTheToneEnd) {
  ProgramRun run("", ".", 500);
  run.cw.music.play("MLP4");
  EXPECT_EQ(run.machine.nextSelfChange(), 291u);
  int polls = 0;
  try {
    for (;; ++polls) run.cw.keyboard.pollKey();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Idle);
  }
  // The first poll belongs to the program's work, then one to the tone's end and one to the
  // idle limit.
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(run.machine.now(), 500u);
  EXPECT_EQ(run.host.speakerChanges, (std::vector<SpeakerChange>{{0, 2}, {291, 0}}));
  EXPECT_EQ(run.machine.nextSelfChange(), kNever);
}

TEST(ToneSequencer, BackgroundQueuesWithoutWaiting) {
  ProgramRun run;
  run.cw.music.play("MBMLCDE");
  EXPECT_EQ(run.machine.now(), 0u);
  EXPECT_EQ(run.cw.music.sequencer().queued(), 2u);
  pollUntilSilent(run);
  EXPECT_EQ(tonesSince(run),
            (std::vector<std::string>{"0 1047 291", "291 1175 291", "582 1319 291"}));
  EXPECT_EQ(run.host.speakerChanges,
            (std::vector<SpeakerChange>{{0, 1139}, {291, 1015}, {582, 904}, {873, 0}}));
}

TEST(ToneSequencer, BackgroundWaitsOnlyWhileTheQueueIsFull) {
  ProgramRun run;
  std::string tune = "MBMLL64";
  for (int i = 0; i < 300; ++i) tune += 'C';
  run.cw.music.play(tune);
  // One sounds and 256 wait; each further tone waits for one to run out (18 ticks each).
  EXPECT_EQ(run.machine.now(), 18u * (300 - 257));
  EXPECT_EQ(run.cw.music.sequencer().queued(), 256u);
  pollUntilSilent(run);
  EXPECT_EQ(run.machine.now(), 18u * 300);
  EXPECT_EQ(tonesSince(run).size(), 300u);
}

TEST(ToneSequencer, ForegroundAfterBackgroundWaitsForTheQueueWithoutAGap) {
  ProgramRun run;
  run.cw.music.play("MBMLCD");
  run.cw.music.play("MFE");
  EXPECT_EQ(run.machine.now(), 582u);
  EXPECT_EQ(tonesSince(run),
            (std::vector<std::string>{"0 1047 291", "291 1175 291", "582 1319 291"}));
  EXPECT_EQ(run.host.speakerChanges,
            (std::vector<SpeakerChange>{{0, 1139}, {291, 1015}, {582, 904}}));
}

TEST(ToneSequencer, BellSoundsThroughStartTone) {
  ProgramRun run;
  run.cw.screen.print("\x07\x07");
  EXPECT_EQ(tonesSince(run), (std::vector<std::string>{"0 800 128", "128 800 128"}));
  EXPECT_EQ(run.machine.now(), 128u);
}

// Every way the program ends stops the music, at the tick it ends.
TEST(ToneSequencer, StoppedAtEveryEnd) {
  for (const ProgramEnd& end :
       {ProgramEnd::exit(0), ProgramEnd::fatal(5, "Illegal function call", 0, 0),
        ProgramEnd::handOver("NUMO.EXE"), ProgramEnd::idle()}) {
    ProgramRun run;
    run.cw.music.play("MBMLCDEF");
    run.cw.music.play("MFC");  // waits for C, D, E, F
    run.cw.platform.finish(end);
    EXPECT_EQ(run.host.speakerChanges.back(), (SpeakerChange{1164, 0})) << int(end.kind);
    EXPECT_FALSE(run.cw.music.sequencer().sounding());
    EXPECT_EQ(run.cw.music.sequencer().queued(), 0u);
    EXPECT_FALSE(run.machine.timer.fast());
  }
}

}  // namespace
}  // namespace tupix
