/*
 * Checks the DOS side of the machine: reading a program name as typed, finding a file in one
 * folder, reading files through handles, and judging whether a file is a DOS program. parseDosName
 * yields an upper-case name and extension or the reason for refusing the text; find and open match
 * a name against the folder without regard to letter case. inspectProgram takes a path instead and
 * works out load size, extra memory and truncation from the EXE header.
 */
#include "machine/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/harness.h"

namespace tupix {
namespace {

using harness::TempDir;

TEST(DosName, ParsedAsTheLoaderReadsIt) {
  using Problem = DosName::Problem;
  struct Case {
    std::string_view text;
    Problem problem;
    std::string_view name, extension;
  };
  // The name is cut to 8 characters and the extension to 3: verylongname.extension becomes
  // VERYLONG and EXT. A leading c: is dropped, a: and d: are refused, and c: with nothing after it
  // counts as empty.
  const Case cases[] = {
      {"NUMO", Problem::None, "NUMO", ""},
      {"numo", Problem::None, "NUMO", ""},
      {"Riv.exe", Problem::None, "RIV", "EXE"},
      {"c:tupix", Problem::None, "TUPIX", ""},
      {"C:TUPIX.EXE", Problem::None, "TUPIX", "EXE"},
      {"verylongname.extension", Problem::None, "VERYLONG", "EXT"},
      {"a:numo", Problem::NoSuchDrive, "", ""},
      {"d:numo.exe", Problem::NoSuchDrive, "", ""},
      {"", Problem::Empty, "", ""},
      {"c:", Problem::Empty, "", ""},
      {".exe", Problem::Empty, "", ""},
      {"nu?o", Problem::Wildcard, "", ""},
      {"*.exe", Problem::Wildcard, "", ""},
      {"c:numo.*", Problem::Wildcard, "", ""},
      {"bin\\numo", Problem::Path, "", ""},
      {"c:\\numo", Problem::Path, "", ""},
      {"../numo", Problem::Path, "", ""},
  };
  for (const Case& c : cases) {
    DosName parsed = parseDosName(c.text);
    EXPECT_EQ(parsed.problem, c.problem) << c.text;
    if (c.problem != Problem::None) continue;
    EXPECT_EQ(parsed.name, c.name) << c.text;
    EXPECT_EQ(parsed.extension, c.extension) << c.text;
  }
}

TEST(DosFind, IgnoresLetterCaseAndPrefersAnExactMatch) {
  TempDir dir;
  dir.write("Numo.Exe", "n");
  // riv.exe and RIV.EXE must be two files, so the test needs a file system that keeps letter case
  // apart.
  dir.write("riv.exe", "r");
  dir.write("RIV.EXE", "R");
  std::filesystem::create_directory(dir.path() / "TUPIX.EXE");
  Dos dos(dir.path());

  EXPECT_EQ(dos.find("NUMO.EXE"), dir.path() / "Numo.Exe");
  EXPECT_EQ(dos.find("numo.exe"), dir.path() / "Numo.Exe");
  EXPECT_EQ(dos.find("riv.exe"), dir.path() / "riv.exe");
  EXPECT_EQ(dos.find("RIV.EXE"), dir.path() / "RIV.EXE");
  // Neither spelling is exact: the same one every time.
  EXPECT_EQ(dos.find("Riv.Exe"), dos.find("rIV.eXE"));
  EXPECT_TRUE(dos.find("Riv.Exe"));
  // Only regular files of the current directory are found.
  for (std::string_view name : {"TUPIX.EXE", "", ".", "..", "sub/numo.exe", "NUMO", "NUMO.EX"})
    EXPECT_FALSE(dos.find(name)) << name;
}

TEST(DosFiles, OpenReadAndCloseEverything) {
  TempDir dir;
  dir.write("DATA", "hello");
  dir.write("B1.DAT", std::string(300, 'x'));
  Dos dos(dir.path());

  Dos::Opened missing = dos.open("B2.DAT");
  EXPECT_EQ(missing.handle, -1);
  EXPECT_EQ(missing.error, DosError::NotFound);

  Dos::Opened data = dos.open("data");
  Dos::Opened picture = dos.open("b1.dat");
  // DOS gives handles 0-4 to the standard devices, so files start at 5.
  ASSERT_GE(data.handle, 5);
  ASSERT_GE(picture.handle, 5);
  EXPECT_NE(data.handle, picture.handle);
  EXPECT_EQ(dos.openCount(), 2u);

  char buffer[128];
  // Starts as a failure, so the checks for None prove that read itself sets it.
  DosError error = DosError::MediaError;
  EXPECT_EQ(dos.read(picture.handle, buffer, 128, error), 128u);
  EXPECT_EQ(error, DosError::None);
  EXPECT_EQ(dos.read(picture.handle, buffer, 128, error), 128u);
  EXPECT_EQ(dos.read(picture.handle, buffer, 128, error), 44u);  // fewer only at the end
  // The 300 bytes came as 128, 128 and 44; the end of the file is a count of 0 without an error,
  // while an unknown handle gives 0 with one.
  EXPECT_EQ(dos.read(picture.handle, buffer, 128, error), 0u);
  EXPECT_EQ(error, DosError::None);
  EXPECT_EQ(dos.read(999, buffer, 128, error), 0u);
  EXPECT_NE(error, DosError::None);

  dos.close(picture.handle);
  dos.close(picture.handle);  // a second close is harmless
  EXPECT_EQ(dos.openCount(), 1u);
  dos.closeAll();
  EXPECT_EQ(dos.openCount(), 0u);
}

TEST(DosInspect, ExecutableHeaderSizes) {
  struct Case {
    std::string_view what;
    std::string content;
    std::uint32_t loadBytes, minExtraBytes;
    bool truncated;
  };
  // loadBytes is the pages of 512 bytes, the last one perhaps partial, less the header's
  // paragraphs of 16: 2 * 512 + 144 - 32 = 1136. A last page given as 0 or 512 counts as full, so
  // two pages give 1024 - 32 = 992. Memory requests are in paragraphs too: 0x10 gives 256 bytes.
  const Case cases[] = {
      {"partial last page", harness::exeFile(144, 3, 0, 2, 0x10, 0x1C, 1168), 1136, 256, false},
      {"whole last page", harness::exeFile(0, 2, 0, 2, 0, 0x1C, 1024), 992, 0, false},
      {"last page of 512", harness::exeFile(512, 2, 0, 2, 0, 0x1C, 1024), 992, 0, false},
      {"largest memory request", harness::exeFile(0, 1, 0, 2, 0xFFFF, 0x1C, 512), 480, 0xFFFF0,
       false},
      {"relocations in the header", harness::exeFile(0, 1, 4, 4, 0, 0x1C, 512), 448, 0, false},
      {"image cut short", harness::exeFile(144, 3, 0, 2, 0, 0x1C, 1100), 1136, 0, true},
      {"relocations past the end", harness::exeFile(0, 1, 200, 2, 0, 0x1C, 512), 480, 0, true},
      {"header bigger than the file", harness::exeFile(0, 1, 0, 40, 0, 0x1C, 512), 0, 0, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ProgramFile program = inspectProgram(dir.write("PROG.EXE", c.content));
    EXPECT_EQ(program.kind, ProgramFile::Kind::DosExe) << c.what;
    EXPECT_EQ(program.loadBytes, c.loadBytes) << c.what;
    EXPECT_EQ(program.minExtraBytes, c.minExtraBytes) << c.what;
    // A file is truncated when something its header promises lies past its end: an image of 1168
    // bytes in 1100, 200 relocations of 4 bytes from offset 28 in 512, or a header of 40 * 16 =
    // 640 bytes in 512.
    EXPECT_EQ(program.truncated, c.truncated) << c.what;
  }
}

TEST(DosInspect, KindsOfFile) {
  struct Case {
    std::string_view what;
    std::string content;
    int mode;
    ProgramFile::Kind kind;
    bool truncated;
  };
  using Kind = ProgramFile::Kind;
  // The two bytes MZ are enough to make a file a DOS program, though a truncated one while its
  // header is incomplete. The executable permission does not decide the kind.
  const Case cases[] = {
      // Whether a host can run it is the host's business: to DOS it is no program.
      {"host program",
       std::string("\x7F"
                   "ELF\x02\x01\x01",
                   7),
       0755, Kind::Other, false},
      {"header cut inside", std::string("MZ\x90\x00\x03\x00", 6), 0644, Kind::DosExe, true},
      {"just MZ", "MZ", 0644, Kind::DosExe, true},
      {"text", "hello", 0755, Kind::Other, false},
      {"empty", "", 0755, Kind::Other, false},
      {"one byte", "M", 0644, Kind::Other, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ProgramFile program = inspectProgram(dir.write("PROG.EXE", c.content, c.mode));
    EXPECT_EQ(program.kind, c.kind) << c.what;
    EXPECT_EQ(program.truncated, c.truncated) << c.what;
  }
}

}  // namespace
}  // namespace tupix
