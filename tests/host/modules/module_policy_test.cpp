/*
 * Checks which route ModulePolicy chooses for a module file, and the reason it gives when the file
 * cannot be started. Each test writes real files into a temporary folder, since the choice depends
 * on name, content and permissions. The policy itself is built from a colon-separated search path
 * and a switch for native modules, which is off unless given.
 */
#include "host/modules/module_policy.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tupix {
namespace {

using Kind = ModuleRoute::Kind;

TEST(ModulePolicy, HowEachKindOfFileIsStarted) {
  struct Case {
    std::string_view what;
    std::string content;
    int mode;
    bool dosProgram;
    Kind kind;         // with --native-modules
    Kind withoutKind;  // without it
  };
  // The literal is split because E is a hex digit and would otherwise be read as part of \x7F. The
  // length counts all seven bytes.
  const std::string elf(
      "\x7F"
      "ELF\x02\x01\x01",
      7);
  // A host program needs both a known beginning and execute permission. Lacking either, it is
  // NotAProgram whatever the switch says; the switch only decides between Native and Unstartable.
  const Case cases[] = {
      {"host program", elf, 0755, false, Kind::Native, Kind::Unstartable},
      {"host script", "#!/bin/sh\nexit 0\n", 0755, false, Kind::Native, Kind::Unstartable},
      {"host program without execute permission", elf, 0644, false, Kind::NotAProgram,
       Kind::NotAProgram},
      {"script without execute permission", "#!/bin/sh\n", 0644, false, Kind::NotAProgram,
       Kind::NotAProgram},
      {"executable text", "hello", 0755, false, Kind::NotAProgram, Kind::NotAProgram},
      {"empty", "", 0755, false, Kind::NotAProgram, Kind::NotAProgram},
      {"DOS program without an emulator", "MZ", 0755, true, Kind::Unstartable, Kind::Unstartable},
  };
  for (const Case& c : cases) {
    harness::TempDir dir;
    std::filesystem::path file = dir.write("PROG.EXE", c.content, c.mode);
    EXPECT_EQ(ModulePolicy("", true).route(file, c.dosProgram).kind, c.kind) << c.what;
    ModuleRoute refused = ModulePolicy("").route(file, c.dosProgram);
    EXPECT_EQ(refused.kind, c.withoutKind) << c.what;
    // A DOS program is refused for another reason, the absent emulator, whose message the next
    // test checks.
    if (refused.kind == Kind::Unstartable && !c.dosProgram) {
      EXPECT_EQ(refused.why,
                "PROG.EXE in the courseware folder is a program of this computer, not a DOS "
                "program; tupix runs such modules only with --native-modules");
    }
  }
}

TEST(ModulePolicy, TheDosEmulatorComesFromTheSearchPathOnly) {
  harness::TempDir dir;
  std::filesystem::path module = dir.write("NUMO.EXE", "MZ");
  dir.write("dosbox", "#!/bin/sh\n", 0755);  // the courseware's own folder is no place for it
  std::filesystem::create_directories(dir.path() / "off" / "dosbox");  // a folder, not a program
  std::filesystem::create_directories(dir.path() / "plain");
  dir.write("plain/dosbox", "", 0644);
  std::filesystem::create_directories(dir.path() / "bin");
  std::filesystem::path emulator = dir.write("bin/dosbox", "#!/bin/sh\n", 0755);

  // The leading and the double colon make empty entries, which a shell would take for the current
  // folder. No entry here may yield an emulator: "off" holds a folder named dosbox and "plain" a
  // file without execute permission.
  std::string folders =
      ":" + (dir.path() / "off").string() + "::" + (dir.path() / "plain").string();
  ModuleRoute missing = ModulePolicy(folders).route(module, true);
  EXPECT_EQ(missing.kind, Kind::Unstartable);
  EXPECT_EQ(missing.why,
            "NUMO.EXE is a DOS program and needs the DOS emulator dosbox, which is not installed");

  // The usable folder comes last, so the search must pass over the unusable entries instead of
  // stopping at the first dosbox.
  ModuleRoute found =
      ModulePolicy(folders + ":" + (dir.path() / "bin").string()).route(module, true);
  EXPECT_EQ(found.kind, Kind::DosEmulator);
  EXPECT_EQ(found.emulator, emulator);
}

// TUPIX.EXE is this program's own file in the courseware: this program starts again, with no
// emulator needed, and the file itself never runs, whatever it holds.
TEST(ModulePolicy, TupixExeIsThisProgram) {
  harness::TempDir dir;
  for (const char* name : {"TUPIX.EXE", "tupix.exe", "Tupix.Exe"})
    EXPECT_EQ(ModulePolicy("").route(dir.write(name, "MZ"), true).kind, Kind::ThisProgram) << name;
  // The name decides before the content does: even an executable host script goes to ThisProgram,
  // with native modules allowed or not.
  for (bool allowed : {false, true})
    EXPECT_EQ(
        ModulePolicy("", allowed).route(dir.write("TUPIX.EXE", "#!/bin/sh\n", 0755), false).kind,
        Kind::ThisProgram);
  // The extension counts too: TUPIX.COM is treated as an ordinary DOS program.
  EXPECT_EQ(ModulePolicy("").route(dir.write("TUPIX.COM", "MZ"), true).kind, Kind::Unstartable);
}

}  // namespace
}  // namespace tupix
