/*
 * Checks the loading of the eleven picture files at start-up, through whole program runs in a
 * folder of test pictures. One test loads them all and goes on to the script; the other spoils one
 * file per run and expects a start-up report, an exit status and a trace line. The pictures left
 * in the courseware state then show how far the load came, which also fixes the order of loading.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::expectStartUpReport;
using harness::imageBytes;
using harness::padded;
using harness::PictureDir;
using harness::pictureFile;
using harness::ProgramRun;

TEST(PictureLoading, AllElevenWhateverTheirLetterCase) {
  PictureDir dir;
  // On a file system that tells letter case apart, these files are found only if the lookup
  // ignores case. The names checked below are still those the program asks for, not those on the
  // disk.
  std::filesystem::rename(dir.path() / "B3.DAT", dir.path() / "b3.dat");
  std::filesystem::rename(dir.path() / "THIM2.B", dir.path() / "thim2.b");
  dir.write("DATA", "*\r\n");
  ProgramRun run("", dir.path());
  ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Idle);  // on to the script and its directions
  const Pictures& pictures = run.cw.pictures;
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(pictures.file("B" + std::to_string(k) + ".DAT").name(),
              "B" + std::to_string(k) + ".DAT");
  EXPECT_EQ(pictures.file("SPACE.dat").name(), "SPACE.dat");
  EXPECT_EQ(pictures.file("CART.DAT").name(), "CART.DAT");
  EXPECT_EQ(pictures.file("THIM2.B").name(), "THIM2.B");
  EXPECT_EQ(pictures.file("THIM2.B").height(), static_cast<unsigned>(harness::kThim2Height));
  EXPECT_EQ(run.machine.dos.openCount(), 1u);  // every picture closed; only the script is open
}

TEST(PictureLoading, AFileThatWillNotDoEndsTheProgramBelowTheNotice) {
  struct Case {
    const char* file;
    std::string content;  // empty: the file is missing
    std::string report;
    int status;
    int loaded;  // pictures loaded before it
  };
  std::string space = imageBytes(320, 100, harness::spacePixel);
  // Missing, altered and shortened files each give their own error: a changed first byte or too
  // large an image is Bad file mode, and a file cut to 2000 bytes is Input past end.
  const Case cases[] = {
      {"B1.DAT", "", "File not found", 53, 0},
      {"THIM2.B", "", "File not found", 53, 10},
      {"CART.DAT", "\x0D" + pictureFile(space).substr(1), "Bad file mode", 54, 9},
      {"B5.DAT", "", "File not found", 53, 4},
      {"SPACE.DAT", pictureFile(space + std::string(8823 - space.size(), '\0')), "Bad file mode",
       54, 8},
      {"THIM2.B", pictureFile(imageBytes(320, 80, harness::thim2Pixel)).substr(0, 2000),
       "Input past end", 62, 10},
  };
  for (const Case& c : cases) {
    PictureDir dir;
    if (c.content.empty())
      std::filesystem::remove(dir.path() / c.file);
    else
      dir.write(c.file, c.content);
    ProgramRun run("", dir.path());
    expectStartUpReport(run, run.run(), c.status, c.report + " at address 0C60:0035", c.file);
    EXPECT_TRUE(run.traced("fatal " + c.report)) << c.file;

    const Pictures& pictures = run.cw.pictures;
    const char* order[] = {"B1.DAT", "B2.DAT", "B3.DAT",    "B4.DAT",   "B5.DAT", "B6.DAT",
                           "B7.DAT", "B8.DAT", "SPACE.dat", "CART.DAT", "THIM2.B"};
    // A picture has a name once it is loaded. With B5.DAT missing, loaded is 4, so entries 0 to 3
    // are named and 4 to 10 are empty, including the one that failed.
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(pictures.file(order[i]).name().empty(), i >= c.loaded) << c.file << " " << i;
  }
}

}  // namespace
}  // namespace tupix
