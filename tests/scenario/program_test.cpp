// Whole runs of the real program: command line, dumps, trace, exit status and hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/harness.h"

namespace tupix {
namespace {

using harness::readFile;
using harness::readLines;
using harness::runProgram;
using harness::TempDir;
using harness::writeCourseware;

// UTF-8 of the frame's code page 437 characters.
const std::string kTopLeft = "\u2554", kHorizontal = "\u2550", kTopRight = "\u2557",
                  kVertical = "\u2551", kBottomLeft = "\u255A", kBottomRight = "\u255D";

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A 40-column dump row: UTF-8 `text` that shows `cells` characters, padded with blanks.
std::string rowOfCells(const std::string& text, std::size_t cells) {
  return harness::padded(text, text.size() + 40 - cells);
}

TEST(Program, MenuRunDumpsTheMenuAndExits) {
  TempDir dir;
  writeCourseware(dir);
  harness::ProcessResult result = runProgram(
      dir.path(),
      {"--video=none", "--keys=esc space space space enter", "--dump=out", "--trace=t.txt"});
  EXPECT_EQ(result.status, 0) << result.errors;

  std::vector<std::string> menu = readLines(dir.path() / "out/0002.txt");
  ASSERT_EQ(menu.size(), 51u);
  EXPECT_EQ(menu[0], "mode 0 40x25 cursor 15,22 hidden");
  EXPECT_EQ(menu[5], rowOfCells("    " + kTopLeft + repeat(kHorizontal, 29) + kTopRight, 35));
  EXPECT_EQ(menu[6], rowOfCells("    " + kVertical + std::string(29, ' ') + kVertical, 35));
  EXPECT_EQ(menu[9],
            rowOfCells("    " + kVertical + "        Introduction         " + kVertical, 35));
  EXPECT_EQ(menu[19],
            rowOfCells("    " + kBottomLeft + repeat(kHorizontal, 29) + kBottomRight, 35));
  EXPECT_EQ(menu[23], rowOfCells("        Press \u25C4\u2500\u2518 to accept, or", 31));
  EXPECT_EQ(menu[24], rowOfCells("       SPACE BAR for next choice.", 33));
  // Attribute rows follow the 25 character rows: row 9 highlighted red, the glyph green.
  EXPECT_EQ(menu[25 + 9].substr(26, 24), std::string("040404040404040404040404"));
  EXPECT_EQ(menu[25 + 11].substr(26, 24), std::string("070707070707070707070707"));
  EXPECT_EQ(menu[25 + 23].substr(28, 6), "020202");
  EXPECT_EQ(menu[25 + 24].substr(14, 20), std::string("02020202020202020202"));

  std::vector<std::string> highlighted = readLines(dir.path() / "out/0005.txt");
  EXPECT_EQ(highlighted[25 + 15].substr(34, 8), "04040404");  // "Exit" in red
  EXPECT_EQ(highlighted[25 + 9].substr(26, 2), "07");

  std::vector<std::string> last = readLines(dir.path() / "out/0006.txt");
  EXPECT_EQ(last[0], "mode 3 80x25 cursor 1,1 visible");

  std::string png = readFile(dir.path() / "out/0002.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xC8", 8));  // 320 x 200

  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  // The directions screen, Esc, then the menu.
  std::vector<std::string> expected = {"0 mode 3", "0 mode 2", "0 mode 0", "0 wait",   "0 dump 1",
                                       "0 key 1b", "0 wait",   "0 dump 2", "0 key 20", "0 wait",
                                       "0 dump 3", "0 key 20", "0 wait",   "0 dump 4", "0 key 20",
                                       "0 wait",   "0 dump 5", "0 key 0d", "0 mode 2", "0 mode 3",
                                       "0 dump 6", "0 exit 0"};
  EXPECT_EQ(trace, expected);
}

// --text: a block a recorded screen, at the moments and with the numbers of the dumps, its lines
// those the screen shows (in text modes the dump's rows without their blanks at the end).
TEST(Program, TheScreensTextAtEveryWaitAndAtTheEnd) {
  TempDir dir;
  harness::ProcessResult result =
      runProgram(dir.path(), {"--video=none", "--keys=+ + + esc space space space enter",
                              "--text=s.txt", "--dump=out", "--trace=t.txt", TUPIX_DEMO_BUILD});
  ASSERT_EQ(result.status, 0) << result.errors;

  std::vector<std::string> dumpTicks;  // of the trace's "TICK dump N" lines, by N
  for (const std::string& line : readLines(dir.path() / "t.txt"))
    if (line.find(" dump ") != std::string::npos)
      dumpTicks.push_back(line.substr(0, line.find(' ')));
  ASSERT_EQ(dumpTicks.size(), 9u);

  std::vector<std::string> text = readLines(dir.path() / "s.txt");
  std::vector<std::vector<std::string>> blocks;
  for (std::size_t at = 0; at < text.size();) {
    int n = 0, lines = 0;
    char moment[8] = {};
    unsigned long long tick = 0;
    ASSERT_EQ(std::sscanf(text[at].c_str(), "screen %d %7s tick %llu lines %d", &n, moment, &tick,
                          &lines),
              4)
        << text[at];
    EXPECT_EQ(n, static_cast<int>(blocks.size()) + 1) << text[at];
    EXPECT_EQ(std::string(moment), n == 9 ? "end" : "wait") << text[at];
    ASSERT_LE(n, 9);
    EXPECT_EQ(std::to_string(tick), dumpTicks[static_cast<std::size_t>(n - 1)]) << text[at];
    ASSERT_LE(at + 1 + static_cast<std::size_t>(lines) + 1, text.size());
    blocks.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at + 1),
                        text.begin() + static_cast<std::ptrdiff_t>(at + 1 + lines));
    EXPECT_EQ(text[at + 1 + static_cast<std::size_t>(lines)], "") << text[at];
    at += 2 + static_cast<std::size_t>(lines);
  }
  ASSERT_EQ(blocks.size(), 9u);

  // The chart: the names written over the picture, then the text area.
  ASSERT_EQ(blocks[3].size(), 23u);
  EXPECT_EQ(blocks[3][5], "                  Nickel");
  EXPECT_EQ(blocks[3][15], "This is the periodic table: it lists the");
  EXPECT_EQ(blocks[3][22], "a gas that hardly reacts at all.");
  // The text screens: the directions, the element cube, the menu four times.
  for (int n : {1, 3, 5, 6, 7, 8}) {
    char name[16];
    std::snprintf(name, sizeof name, "out/%04d.txt", n);
    std::vector<std::string> rows = readLines(dir.path() / name);
    rows.erase(rows.begin());  // the heading
    rows.resize(25);           // the characters, not the attributes
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    EXPECT_EQ(blocks[static_cast<std::size_t>(n - 1)], rows) << name;
  }
  EXPECT_TRUE(blocks[8].empty());  // Exit leaves an empty screen
}

TEST(Program, PracticeLabWithoutTheModuleEndsWithFileNotFound) {
  TempDir dir;
  writeCourseware(dir);
  harness::ProcessResult result = runProgram(
      dir.path(), {"--video=none", "--keys=esc space enter", "--dump=out", "--trace=t.txt"});
  EXPECT_EQ(result.status, 53);
  std::vector<std::string> last = readLines(dir.path() / "out/0004.txt");
  ASSERT_EQ(last.size(), 51u);
  EXPECT_EQ(last[0].substr(0, 11), "mode 0 40x2");
  EXPECT_EQ(last[13], rowOfCells("            Please wait...", 26));
  EXPECT_EQ(last[15].substr(0, 26), "File not found at address ");
  EXPECT_EQ(last[25 + 13].substr(24, 28), repeat("02", 14));
  EXPECT_EQ(last[25 + 15].substr(0, 8), "02020202");
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  EXPECT_EQ(trace[trace.size() - 3], "0 fatal File not found");
  EXPECT_EQ(trace.back(), "0 exit 53");
  // The screen that showed the report is gone with the run: standard error repeats it, and
  // names the file.
  EXPECT_EQ(result.errors.rfind("tupix: File not found at address ", 0), 0u) << result.errors;
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 2) << result.errors;
  EXPECT_NE(result.errors.find("\ntupix: NUMO.EXE is missing from "), std::string::npos)
      << result.errors;
}

TEST(Program, HandsOverToAHostModuleWithItsArgumentsEnvironmentAndDirectory) {
  TempDir dir;
  writeCourseware(dir);
  // Found whatever its letter case on disk.
  dir.write(
      "Numo.Exe",
      "#!/bin/sh\n"
      "{ echo \"count:$#\"; for a in \"$@\"; do echo \"arg:$a\"; done;\n"
      "  echo \"zero:$0\"; echo \"dir:$(pwd)\"; echo \"mark:$TUPIX_TEST_MARK\"; } > record.txt\n"
      "exit 7\n",
      0755);
  harness::ProcessResult result = runProgram(
      dir.path(), {"--video=none", "--keys=esc space enter", "--trace=t.txt", "--native-modules"},
      {"TUPIX_TEST_MARK=carried over"});
  EXPECT_EQ(result.status, 7) << result.errors;
  std::vector<std::string> record = readLines(dir.path() / "record.txt");
  std::string here = std::filesystem::canonical(dir.path()).string();
  std::vector<std::string> expected = {
      "count:4",           "arg:--video=none",     "arg:--keys=esc space enter",
      "arg:--trace=t.txt", "arg:--native-modules", "zero:" + (dir.path() / "Numo.Exe").string(),
      "dir:" + here,       "mark:carried over"};
  EXPECT_EQ(record, expected);
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  EXPECT_EQ(trace.back(), "0 handover Numo.Exe");
}

// A DOS executable header: pages of 512 bytes, bytes in the last page, header paragraphs,
// minimum extra paragraphs; the file is cut or padded to `size` bytes.
std::string dosProgram(int pages, int lastPageBytes, int headerParagraphs, int minExtra,
                       std::size_t size) {
  return harness::exeFile(lastPageBytes, pages, 0, headerParagraphs, minExtra, 28, size);
}

TEST(Program, ModulesThatCannotRunHere) {
  struct Case {
    std::string name;
    std::string content;
    int mode;
    int status;
    std::string lastScreenRow;  // text of the row the report ends on
  };
  std::vector<Case> cases = {
      {"too large", dosProgram(2, 0, 2, 0xFFFF, 1024), 0644, 7, "Out of memory at address"},
      {"shorter than its header", dosProgram(8, 0, 2, 0, 600), 0644, 1, "Error in EXE file"},
      {"neither DOS nor host program", "just text\n", 0644, 1, "Error in EXE file"},
      {"script without execute permission", "#!/bin/sh\nexit 0\n", 0644, 1, "Error in EXE file"},
      {"DOS program without an emulator", dosProgram(2, 100, 2, 16, 612), 0644, 53,
       "File not found at address"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeCourseware(dir);
    dir.write("NUMO.EXE", c.content, c.mode);
    harness::ProcessResult result =
        runProgram(dir.path(), {"--video=none", "--keys=esc space enter", "--dump=out"},
                   {"PATH=/nonexistent"});
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.errors;
    std::string screen = readFile(dir.path() / "out/0004.txt");
    EXPECT_NE(screen.find(c.lastScreenRow), std::string::npos) << c.name << "\n" << screen;
    if (c.status == 53) {
      EXPECT_NE(result.errors.find("dosbox"), std::string::npos) << c.name;
    }
  }
}

// A courseware folder is data: a program of this computer in it runs only when the user asked
// for it, and TUPIX.EXE, whatever it holds, is this program starting again.
TEST(Program, ModulesOfThisComputerRunOnlyWhenAllowed) {
  struct Module {
    std::string name;
    std::string keys;
  };
  const Module modules[] = {{"TUPIX.EXE", "esc enter"},
                            {"NUMO.EXE", "esc space enter"},
                            {"RIV.EXE", "esc space space enter"}};
  const std::string script = "#!/bin/sh\necho ran > ran.txt\nexit 7\n";
  const std::string elf = readFile("/bin/true");
  ASSERT_EQ(elf.substr(1, 3), "ELF");
  struct Content {
    std::string what;
    std::string bytes;
    int mode;
    // Statuses without and with --native-modules, when the module is not TUPIX.EXE.
    int refused;
    int allowed;
  };
  const Content contents[] = {
      {"script", script, 0755, 53, 7},
      {"script without execute permission", script, 0644, 1, 1},
      {"ELF program", elf, 0755, 53, 0},
      {"DOS program", dosProgram(2, 100, 2, 16, 612), 0644, 53, 53},
  };
  for (const Module& module : modules) {
    for (const Content& content : contents) {
      for (bool allowed : {false, true}) {
        std::string what = module.name + ", " + content.what + (allowed ? ", allowed" : "");
        TempDir dir;
        writeCourseware(dir);
        dir.write(module.name, content.bytes, content.mode);
        std::vector<std::string> arguments = {"--video=none", "--keys=" + module.keys,
                                              "--idle-limit=1", "--trace=t.txt"};
        if (allowed) arguments.push_back("--native-modules");
        harness::ProcessResult result = runProgram(dir.path(), arguments, {"PATH=/nonexistent"});
        bool self = module.name == "TUPIX.EXE";
        // This program again: its second run ends at the idle limit, with status 0.
        int expected = self ? 0 : allowed ? content.allowed : content.refused;
        EXPECT_EQ(result.status, expected) << what << ": " << result.errors;
        bool ran = std::filesystem::exists(dir.path() / "ran.txt");
        EXPECT_EQ(ran, !self && allowed && content.what == "script") << what;
        bool told = result.errors.find(module.name +
                                       " in the courseware folder is a program of this computer, "
                                       "not a DOS program; tupix runs such modules only with "
                                       "--native-modules") != std::string::npos;
        EXPECT_EQ(told, !self && !allowed && content.mode == 0755 && content.what != "DOS program")
            << what << ": " << result.errors;
      }
    }
  }
}

TEST(Program, DosModuleGoesToTheEmulator) {
  TempDir dir;
  writeCourseware(dir);
  dir.write("NUMO.EXE", dosProgram(2, 100, 2, 16, 612));
  std::filesystem::create_directory(dir.path() / "bin");
  // Leaves the module's status where the session's batch would, on the drive mounted as Y:.
  dir.write("bin/dosbox",
            "#!/bin/sh\nfor a do echo \"$a\"; done > started.txt\n"
            "echo 4 > \"${6#mount y }/STATUS\"\n",
            0755);
  harness::ProcessResult result = runProgram(dir.path(), {"--video=none", "--keys=esc space enter"},
                                             {"PATH=" + (dir.path() / "bin").string()});
  EXPECT_EQ(result.status, 4) << result.errors;
  std::vector<std::string> started = readLines(dir.path() / "started.txt");
  ASSERT_EQ(started.size(), 8u);
  EXPECT_EQ(started[3], "mount c .");
  EXPECT_EQ(started[7], "y:\\RUN.BAT NUMO.EXE");
}

TEST(Program, TimedKeysAndTheIdleLimitInVirtualTime) {
  TempDir dir;
  writeCourseware(dir);
  harness::ProcessResult result = runProgram(
      dir.path(),
      {"--video=none", "--keys=esc @500:space @900:space", "--idle-limit=300", "--trace=t.txt"});
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  for (const char* line : {"500 key 20", "900 key 20", "1200 idle"})
    EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end()) << line;
  EXPECT_EQ(trace.back(), "1200 exit 0");
}

TEST(Program, TickValuesBeyondWhatIsCountedAreRefusedBeforeAnythingRuns) {
  struct Case {
    std::string argument;
    std::string named;
  };
  // Each of these once ran for ever at full speed, or typed its key at once.
  for (const Case& c : std::vector<Case>{{"--idle-limit=18446744073709551615", "--idle-limit"},
                                         {"--keys=@18446744073709551614:x", "--keys"},
                                         {"--keys=@18446744073709551615:esc", "--keys"}}) {
    TempDir dir;
    writeCourseware(dir);
    harness::ProcessResult result = runProgram(dir.path(), {"--video=none", c.argument});
    EXPECT_EQ(result.status, 2) << c.argument;
    EXPECT_EQ(result.errors.rfind("tupix: " + c.named + ": ", 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find("4294967295"), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  }
}

TEST(Program, PagesThatGoRoundWithoutReadingTheKeyboardEndAtTheIdleLimit) {
  // "-" stops the animated scene (38) and pages back from 47 to 28, from where the pages run
  // on to 47 again: the introduction goes round and round and never reads a key.
  TempDir dir;
  writeCourseware(dir, harness::pagesGoingRound());
  harness::ProcessResult result = runProgram(
      dir.path(), {"--video=none", "--keys=+ + - -", "--idle-limit=3000", "--trace=t.txt"});
  EXPECT_EQ(result.status, 0) << result.errors;
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  ASSERT_GE(trace.size(), 3u);
  // The last key ("-") is the program's last look at the keyboard.
  auto lastKey = std::find_if(trace.rbegin(), trace.rend(), [](const std::string& line) {
    return line.find(" key ") != std::string::npos;
  });
  ASSERT_NE(lastKey, trace.rend());
  EXPECT_EQ(lastKey->substr(lastKey->find(' ')), " key 2d");
  Tick lastPoll = std::stoull(*lastKey);
  EXPECT_EQ(trace[trace.size() - 2], std::to_string(lastPoll + 3000) + " idle");
  EXPECT_EQ(trace.back(), std::to_string(lastPoll + 3000) + " exit 0");
}

TEST(Program, RefusesABadCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  for (const Case& c : std::vector<Case>{{{"--colour"}, "--colour"},
                                         {{"--video=tv"}, "--video"},
                                         {{"--video=none", "--keys=space hyperspace"}, "--keys"},
                                         {{"--video=none", "--keys=@x:+"}, "--keys"},
                                         {{"--scale=0", "--video=none"}, "--scale"},
                                         {{"--video=none", "--idle-limit=-5"}, "--idle-limit"},
                                         {{"--idle-limit=10"}, "--idle-limit"},
                                         {{"--wav=x.wav"}, "--wav"},
                                         {{"--mute=yes"}, "--mute"},
                                         {{"--trace"}, "--trace"},
                                         {{"stray"}, "stray"},
                                         {{"chemistry", "physics"}, "physics"}}) {
    TempDir dir;
    harness::ProcessResult result = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 2) << c.named;
    EXPECT_NE(result.errors.find(c.named), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  }
}

}  // namespace
}  // namespace tupix
