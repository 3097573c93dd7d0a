// The demo courseware as the build lays it out: the pictures in the exact file format and sizes
// that the scenes need, and the module programs the menu hands over to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "flow/scene_table.h"
#include "machine/dos.h"
#include "services/picture_file.h"
#include "support/harness.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = TUPIX_DEMO_BUILD;

int word(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

PixelImage imageOf(const std::string& file) {
  std::vector<std::uint8_t> image;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()),
                                      file.size());
  EXPECT_EQ(decodePictureFile(bytes, 0xFFFF, image), PictureFault::None);
  return image.empty() ? PixelImage{} : imagePixels(image);
}

int pixel(const PixelImage& image, int x, int y) {
  return image.values[static_cast<std::size_t>(y * image.width + x)];
}

TEST(DemoCourseware, PicturesHaveTheFileFormatAndFitBufferAndScreen) {
  for (const PictureFileSlot& slot : kPictureFiles) {
    SCOPED_TRACE(slot.name);
    const Scene* scene = sceneShowing(slot.name);
    ASSERT_NE(scene, nullptr);
    std::string file = harness::readFile(kDemo / slot.name);
    ASSERT_GT(file.size(), 11u);
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 0xFD);
    int length = word(file, 5);
    EXPECT_EQ(static_cast<std::size_t>(length), file.size() - 7);
    EXPECT_LE(static_cast<std::size_t>(length), slot.capacity);
    PixelImage image = imageOf(file);
    EXPECT_EQ(word(file, 7) % 2, 0);
    EXPECT_EQ(static_cast<std::size_t>(length), imageBytes(2u * static_cast<unsigned>(image.width),
                                                           static_cast<unsigned>(image.height)));
    EXPECT_GT(image.width, 0);
    EXPECT_LE(scene->x + image.width, 320);
    EXPECT_LE(scene->y + image.height, 200);
    // Text runs start on row 16: the pictures stay above it so the text never hides them.
    EXPECT_LE(scene->y + image.height, 15 * 8);
  }
}

TEST(DemoCourseware, AnimationFramesShareOneSizeAndTheElectronMoves) {
  std::vector<std::string> frames;
  for (int k = 1; k <= 8; ++k)
    frames.push_back(harness::readFile(kDemo / ("B" + std::to_string(k) + ".DAT")));
  for (int k = 1; k < 8; ++k) {
    EXPECT_EQ(frames[k].substr(0, 11), frames[0].substr(0, 11)) << "frame " << k + 1;
    EXPECT_NE(frames[k], frames[k - 1]) << "frame " << k + 1;
  }
}

// The element names that the two chart scenes write over the chart (row, column, length):
// their cells must be empty, so that no part of the chart disappears under a name.
TEST(DemoCourseware, ChartLeavesTheNameCellsEmpty) {
  PixelImage chart = imageOf(harness::readFile(kDemo / "CART.DAT"));
  for (const Scene& scene : kScenes) {
    if (scene.picture != "CART.DAT") continue;
    for (const SceneLabel& name : scene.labels)
      for (int y = (name.row - 1) * 8; y < name.row * 8; ++y)
        for (int x = (name.column - 1) * 8;
             x < (name.column - 1 + static_cast<int>(name.text.size())) * 8; ++x)
          ASSERT_EQ(pixel(chart, x, y), 0)
              << "row " << name.row << " column " << name.column << " at pixel " << x << "," << y;
  }
}

// The modules are DOS programs, data to the host like the pictures: no execute permission, and
// within what the hand-over lets a DOS program load (640 KB less this program's 64 KB).
TEST(DemoCourseware, ModulesAreDosProgramsThatPassTheHandOversChecks) {
  for (const char* module : {"TUPIX.EXE", "NUMO.EXE", "RIV.EXE"}) {
    SCOPED_TRACE(module);
    struct stat info {};
    ASSERT_EQ(::stat((kDemo / module).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ProgramFile program = inspectProgram(kDemo / module);
    EXPECT_EQ(program.kind, ProgramFile::Kind::DosExe);
    EXPECT_FALSE(program.truncated);
    EXPECT_GT(program.loadBytes, 0u);
    EXPECT_LE(program.loadBytes + program.minExtraBytes, (640u - 64u) * 1024u);
  }
}

// A copy of the demo, run where DOSBox is not to be found.
class DemoCopy {
 public:
  DemoCopy() {
    for (const fs::directory_entry& entry : fs::directory_iterator(kDemo))
      fs::copy(entry.path(), folder() / entry.path().filename());
  }
  fs::path folder() const { return folder_.path(); }
  fs::path outside() const { return outside_.path(); }
  std::vector<std::string> withoutDosbox() const { return {"PATH=" + outside().string()}; }

 private:
  harness::TempDir folder_;
  harness::TempDir outside_;
};

// The menu's choices hand over to the demo's DOS programs. TUPIX.EXE, the menu, is this program:
// tupix starts again, without the keys and records of the first run (otherwise a scripted run
// would start over and over), and ends at its idle limit. The other two need DOSBox (the DOS
// tests run them there); without it the run ends with the reason and "File not found", past
// the hand-over's checks on a DOS program. Esc first, so that the keys also reach the menu from
// the introduction's directions.
TEST(DemoCourseware, ModuleChoicesHandOverToTheDemosDosPrograms) {
  struct Case {
    const char* keys;
    const char* module;
    int status;
    const char* errors;
    const char* lastEvent;
  };
  const Case cases[] = {
      {"esc enter", "TUPIX.EXE", 0, "", "handover TUPIX.EXE"},
      {"esc space enter", "NUMO.EXE", 53,
       "tupix: NUMO.EXE is a DOS program and needs the DOS emulator dosbox, which is not "
       "installed\ntupix: File not found at address ",
       "exit 53"},
      {"esc space space enter", "RIV.EXE", 53,
       "tupix: RIV.EXE is a DOS program and needs the DOS emulator dosbox, which is not "
       "installed\ntupix: File not found at address ",
       "exit 53"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    DemoCopy demo;
    fs::path trace = demo.outside() / "trace.txt";
    // The values as arguments of their own too: the restart leaves them out with their options.
    harness::ProcessResult result = harness::runProgram(
        demo.folder(),
        {"--video", "none", "--keys", c.keys, "--trace", trace.string(), "--idle-limit=100"},
        demo.withoutDosbox());
    EXPECT_EQ(result.status, c.status) << result.errors;
    if (*c.errors == '\0')
      EXPECT_EQ(result.errors, "");
    else
      EXPECT_TRUE(result.errors.starts_with(c.errors)) << result.errors;
    // The first run's trace ends with its own end: a second run wrote none of its own.
    std::vector<std::string> events = harness::eventsOf(trace);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.lastEvent);
  }
}

}  // namespace
}  // namespace tupix
