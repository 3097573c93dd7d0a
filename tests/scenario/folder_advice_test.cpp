// What the program says beside its report when a file of the courseware folder is at fault,
// and `tupix --check`, which looks at every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::readLines;
using harness::runProgram;
using harness::TempDir;

// Ends the advice on a missing file; with B2 to B7 in place of the dots, the folder is 15 files.
const std::string kFileList =
    "a courseware folder holds DATA, B1.DAT ... B8.DAT, SPACE.dat, CART.DAT, THIM2.B and the "
    "modules TUPIX.EXE, NUMO.EXE, RIV.EXE";
// Lines end with carriage return and line feed, and "*" closes the script; a case below drops the
// carriage returns and so loses the closing line.
const std::string kSoundScript = "1\r\nAtoms are small.\r\n2\r\nElements.\r\n7\r\n*\r\n";

// The folder as the program shows it, with its parent as the home folder.
std::string shown(const TempDir& dir) {
  // Matches the program's output when the run gets homeOf as its environment, since ~ then stands
  // for the folder's parent.
  return "~/" + dir.path().filename().string();
}

std::string homeOf(const TempDir& dir) {
  return "HOME=" + dir.path().parent_path().string();
}

void remove(const TempDir& dir, const char* name) {
  std::filesystem::remove(dir.path() / name);
}

// A picture file whose Length field says `length`, with `data` after the header.
std::string pictureWithLength(int length, std::string_view data) {
  // The length is written as given, not measured, so it can contradict the data. The header is 7
  // bytes: 200 bytes of data make a file of 207.
  return harness::pictureFile(data, length);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // A last line without a line feed is kept, while a line feed at the very end adds no empty line:
  // both forms of a two-line text give two lines.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(FolderAdvice, TheReportIsFollowedByASentenceThatNamesTheFileAndTheFolder) {
  // Each case makes one change to a sound folder. The advice is a function because its text
  // contains the name of a temporary folder, not known before the run.
  struct Case {
    std::string name;
    std::function<void(const TempDir&)> setUp;
    std::string keys;
    int status;
    std::string report;                                 // on standard error, as on the screen
    std::function<std::string(const TempDir&)> advice;  // the line after it; empty: none
  };
  std::vector<Case> cases = {
      {"a picture missing", [](const TempDir& dir) { remove(dir, "B3.DAT"); }, "", 53,
       "File not found at address 0C60:0035",
       [&](const TempDir& dir) {
         return "B3.DAT is missing from " + shown(dir) + ": " + kFileList;
       }},
      {"the script missing", [](const TempDir& dir) { remove(dir, "DATA"); }, "", 53,
       "File not found at address 0B40:0036",
       [&](const TempDir& dir) { return "DATA is missing from " + shown(dir) + ": " + kFileList; }},
      {"an empty folder",
       [](const TempDir& dir) {
         for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
           std::filesystem::remove(entry.path());
       },
       "", 53, "File not found at address 0C60:0035",
       [&](const TempDir& dir) {
         // The report has the address of a missing picture, not of a missing script, because the
         // pictures are read first. The advice judges the whole folder and does not name one file.
         return shown(dir) + " holds no courseware: " + kFileList +
                "; the demo courseware runs with tupix-demo (in the source tree: tupix in "
                "build/demo)";
       }},
      {"a picture whose Length is more than its buffer",
       [](const TempDir& dir) { dir.write("B5.DAT", pictureWithLength(600, std::string(600, 0))); },
       "", 54, "Bad file mode at address 0C60:0035",
       [](const TempDir& dir) {
         // The Length field is what counts against the buffer: 600 is more than 532, although the
         // file really holds 600 bytes of data.
         return "B5.DAT in " + shown(dir) +
                " is damaged: its Length field says 600 bytes, more than the 532 that B5.DAT's "
                "buffer holds (\"Bad file mode\")";
       }},
      {"a picture cut short",
       [](const TempDir& dir) {
         dir.write("CART.DAT", pictureWithLength(4000, std::string(200, 0)));
       },
       "", 62, "Input past end at address 0C60:0035",
       [](const TempDir& dir) {
         // A Length of 4000 fits CART.DAT's buffer, or the error would be "Bad file mode"; it is
         // the 200 bytes of data that fall short.
         return "CART.DAT in " + shown(dir) +
                " is damaged: it holds 207 bytes, too few for the 4000 bytes of picture its "
                "Length field says (\"Input past end\")";
       }},
      {"a script whose lines end with line feeds alone",
       [](const TempDir& dir) { dir.write("DATA", "1\nAtoms are small.\n7\n*\n"); }, "", 62,
       "Input past end at address 0B40:0061",
       [](const TempDir& dir) {
         // Without carriage returns the reader finds no line end, so the closing "*" is not
         // recognised and reading runs off the end of the file.
         return "DATA in " + shown(dir) +
                " ends before its line \"*\", which ends the script (each line ends with a "
                "carriage return); tupix-script DATA shows how the program reads it";
       }},
      {"a script line the viewer cannot read",
       [](const TempDir& dir) { dir.write("DATA", "1\r\n40000\r\n*\r\n"); }, "+ +", 6,
       "Overflow at address 0B40:01E9",
       [](const TempDir& dir) {
         // 40000 is above 32767, the largest signed 16-bit integer, hence "Overflow". The error
         // comes from the viewer and not from loading, so this case presses keys to get there.
         return "DATA in " + shown(dir) +
                " stops the program at entry 2 with \"Overflow\"; tupix-script DATA shows how the "
                "program reads it";
       }},
      {"a module missing", [](const TempDir&) {}, "esc space enter", 53,
       "File not found at address 0A1C:02E4",
       [&](const TempDir& dir) {
         return "NUMO.EXE is missing from " + shown(dir) + ": " + kFileList;
       }},
      {"a module that is no program",
       [](const TempDir& dir) { dir.write("NUMO.EXE", "the practice lab\n"); }, "esc space enter",
       1, "",
       [](const TempDir& dir) {
         // The hand-over refuses the file with status 1 and no runtime error, so the report is
         // empty and the advice is the sole line expected.
         return "NUMO.EXE in " + shown(dir) +
                " is damaged: not a program: the menu's modules are DOS programs (\"Error in EXE "
                "file\")";
       }},
      {"a picture in another letter case",
       [](const TempDir& dir) {
         // A name that differs in letter case is still found, so this run must end with status 0
         // and no advice.
         std::filesystem::rename(dir.path() / "B3.DAT", dir.path() / "b3.dat");
       },
       "", 0, "", [](const TempDir&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    harness::writeCourseware(dir, kSoundScript);
    c.setUp(dir);
    harness::ProcessResult result = runProgram(
        dir.path(), {"--video=none", "--keys=" + c.keys, "--trace=t.txt"}, {homeOf(dir)});
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.errors;
    // The report comes before the advice, each with the program's prefix. Comparing the whole list
    // also catches extra output, and for the letter-case example it demands none at all.
    std::vector<std::string> expected;
    if (!c.report.empty()) expected.push_back("tupix: " + c.report);
    if (std::string advice = c.advice(dir); !advice.empty()) expected.push_back("tupix: " + advice);
    EXPECT_EQ(linesOf(result.errors), expected) << c.name;
    // The trace is as it always was: the report's message, then the status.
    if (!c.report.empty()) {
      std::vector<std::string> trace = readLines(dir.path() / "t.txt");
      ASSERT_GE(trace.size(), 2u) << c.name;
      // The trace leaves out the address: "File not found at address 0C60:0035" is recorded as
      // "fatal File not found".
      std::string message = c.report.substr(0, c.report.find(" at address "));
      EXPECT_EQ(trace[trace.size() - 2].substr(trace[trace.size() - 2].find(' ') + 1),
                "fatal " + message)
          << c.name;
      EXPECT_EQ(trace.back().substr(trace.back().find(' ') + 1), "exit " + std::to_string(c.status))
          << c.name;
    }
  }
}

// A DOS program of `pages` pages of 512 bytes with a header of 2 paragraphs, asking for
// `minExtra` paragraphs more; the file cut or padded to `size` bytes.
std::string dosProgram(int pages, int minExtra, std::size_t size) {
  // A first argument of 0 means that the last page is full: 4 pages are 2048 bytes, and a smaller
  // size makes a file shorter than its header says.
  return harness::exeFile(0, pages, 0, 2, minExtra, 28, size);
}

harness::ProcessResult check(const TempDir& dir, std::vector<std::string> extra = {}) {
  // The option comes first, then what the caller adds; without a folder among the arguments the
  // current one is checked.
  std::vector<std::string> arguments = {"--check"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return runProgram(dir.path(), arguments);
}

TEST(FolderCheck, ListsEveryFileWithWhatIsWrongWithIt) {
  TempDir dir;
  harness::writeCourseware(dir, kSoundScript);
  std::filesystem::rename(dir.path() / "B3.DAT", dir.path() / "b3.dat");
  dir.write("B5.DAT", pictureWithLength(600, std::string(600, 0)));
  dir.write("CART.DAT", pictureWithLength(4000, std::string(200, 0)));
  // The letter G is 47 hex, the byte the listing quotes in place of the FD that starts a picture
  // file.
  dir.write("SPACE.dat", std::string("GIF89a"));
  remove(dir, "THIM2.B");
  dir.write("TUPIX.EXE", dosProgram(4, 0, 2048));
  // 0xFFFF paragraphs of 16 bytes are 1048560, plus 2048 - 32 = 2016 for the image: 1050576 bytes,
  // or 1026 KB rounded up.
  dir.write("NUMO.EXE", dosProgram(4, 0xFFFF, 2048));
  dir.write("RIV.EXE", "the laboratory\n");
  harness::ProcessResult result = check(dir);
  EXPECT_EQ(result.status, 1) << result.errors;
  // One line for each of the 15 files in a fixed order, then the total. b3.dat counts as present;
  // the 5 damaged are B5.DAT, SPACE.dat, CART.DAT, NUMO.EXE and RIV.EXE.
  std::vector<std::string> expected = {
      "DATA       present; a script of 3 pages, in which tupix-script finds nothing",
      "B1.DAT     present; a picture of 20 x 16 pixels, Length 84 of 532",
      "B2.DAT     present; a picture of 20 x 16 pixels, Length 84 of 532",
      "B3.DAT     present as b3.dat (letter case does not matter); a picture of 20 x 16 pixels, "
      "Length 84 of 532",
      "B4.DAT     present; a picture of 20 x 16 pixels, Length 84 of 532",
      "B5.DAT     damaged: its Length field says 600 bytes, more than the 532 that B5.DAT's "
      "buffer holds (\"Bad file mode\")",
      "B6.DAT     present; a picture of 20 x 16 pixels, Length 84 of 532",
      "B7.DAT     present; a picture of 20 x 16 pixels, Length 84 of 532",
      "B8.DAT     present; a picture of 20 x 16 pixels, Length 84 of 532",
      "SPACE.dat  damaged: it is not a picture file: it begins with the byte 47 hex, not FD "
      "(\"Bad file mode\")",
      "CART.DAT   damaged: it holds 207 bytes, too few for the 4000 bytes of picture its Length "
      "field says (\"Input past end\")",
      "THIM2.B    missing",
      "TUPIX.EXE  present; a DOS program that passes the hand-over's checks; tupix starts again "
      "in its place, the file is not run",
      "NUMO.EXE   damaged: a DOS program that needs 1026 KB, more than the 576 KB a module gets "
      "(\"Out of memory\")",
      "RIV.EXE    damaged: not a program: the menu's modules are DOS programs (\"Error in EXE "
      "file\")",
      "15 files: 1 missing, 5 damaged",
  };
  EXPECT_EQ(linesOf(result.output), expected);
  EXPECT_EQ(result.errors, "");
}

TEST(FolderCheck, ASoundFolderPassesAndAProgramOfThisComputerNeedsTheOption) {
  TempDir dir;
  harness::writeCourseware(dir, kSoundScript);
  dir.write("Tupix.exe", dosProgram(4, 0, 2048));
  // The header promises 4 * 512 = 2048 bytes, but the file has 1000.
  dir.write("NUMO.EXE", dosProgram(4, 0, 1000));
  dir.write("RIV.EXE", "#!/bin/sh\nexit 0\n", 0755);
  const std::string numo =
      "NUMO.EXE   damaged: a DOS program shorter than its header says "
      "(\"Error in EXE file\")";
  harness::ProcessResult result = check(dir);
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> lines = linesOf(result.output);
  ASSERT_EQ(lines.size(), 16u) << result.output;
  EXPECT_EQ(lines[12],
            "TUPIX.EXE  present as Tupix.exe (letter case does not matter); a DOS "
            "program that passes the hand-over's checks; tupix starts again in its "
            "place, the file is not run");
  EXPECT_EQ(lines[13], numo);
  EXPECT_EQ(lines[14],
            "RIV.EXE    present; a program of this computer, which runs only with "
            "--native-modules");
  // RIV.EXE needs an option but is not broken, so it is counted apart from the damage in NUMO.EXE.
  EXPECT_EQ(lines[15], "15 files: 1 damaged, 1 to look at");

  dir.write("NUMO.EXE", dosProgram(4, 0, 2048));
  // Two things change: NUMO.EXE now has its full length, and the option admits RIV.EXE. The "."
  // names the current folder, so the same files are checked.
  result = check(dir, {"--native-modules", "."});
  EXPECT_EQ(result.status, 0) << result.output;
  lines = linesOf(result.output);
  ASSERT_EQ(lines.size(), 16u) << result.output;
  EXPECT_EQ(lines[13],
            "NUMO.EXE   present; a DOS program that passes the hand-over's checks; "
            "it runs in DOSBox");
  EXPECT_EQ(lines[14],
            "RIV.EXE    present; a program of this computer, which runs as "
            "--native-modules allows");
  EXPECT_EQ(lines[15], "15 files, all fine: the courseware would run");
}

TEST(FolderCheck, TheScriptsFindingsAndAFolderWithoutCourseware) {
  TempDir dir;
  harness::writeCourseware(dir, "1\nAtoms are small.\n7\n*\n");
  TempDir empty;
  std::filesystem::create_directory(empty.path() / "nothing");
  // The folder given, from elsewhere.
  harness::ProcessResult result = runProgram(empty.path(), {"--check", dir.path().string()});
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> lines = linesOf(result.output);
  ASSERT_GE(lines.size(), 2u) << result.output;
  EXPECT_EQ(lines[0],
            "DATA       damaged: the program stops while loading it; 2 findings of "
            "tupix-script");
  // The script's line ends first, then why loading stops.
  EXPECT_NE(lines[1].find("end with a line feed alone"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"Input past end\""), std::string::npos) << lines[2];
  // DATA is the damaged one; the three missing are the modules, which writeCourseware does not
  // create.
  EXPECT_EQ(lines.back(), "15 files: 3 missing, 1 damaged");

  result = runProgram(empty.path(), {"--check", "nothing"});
  EXPECT_EQ(result.status, 1);
  lines = linesOf(result.output);
  // The 15 files, the total, and a closing hint for a folder in which nothing was found.
  ASSERT_EQ(lines.size(), 17u) << result.output;
  EXPECT_EQ(lines[0], "DATA       missing");
  EXPECT_EQ(lines[14], "RIV.EXE    missing");
  EXPECT_EQ(lines[15], "15 files: 15 missing");
  EXPECT_EQ(lines[16], "no courseware here: the demo courseware runs with tupix-demo");
}

TEST(FolderCheck, ABadCommandLineIsRefused) {
  TempDir dir;
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // The first two cases concern --check, which takes one folder at most. The last leaves it out,
  // so the name is taken as a courseware folder to run.
  std::vector<Case> cases = {
      {{"--check", "nonesuch"}, "tupix: --check: nonesuch: No such file or directory\n"},
      {{"--check", ".", "other"},
       "tupix: other: one courseware folder at most (see tupix --help)\n"},
      {{"folder"},
       "tupix: cannot run the courseware in folder: No such file or directory (see tupix "
       "--help)\n"},
  };
  for (const Case& c : cases) {
    harness::ProcessResult result = runProgram(dir.path(), c.arguments);
    // A refused command line ends with 2, so it differs from the 1 of a check that found faults,
    // and it prints no part of a listing.
    EXPECT_EQ(result.status, 2) << c.arguments.back();
    EXPECT_EQ(result.errors, c.error);
    EXPECT_EQ(result.output, "");
  }
}

}  // namespace
}  // namespace tupix
