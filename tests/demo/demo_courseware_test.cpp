// The demo courseware as the build lays it out: the pictures in the exact file format and sizes
// that the scenes need, and the module stand-ins that lead back to the courseware.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "flow/scene_table.h"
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

TEST(DemoCourseware, ModulesAreExecutableScripts) {
  for (const char* module : {"TUPIX.EXE", "NUMO.EXE", "RIV.EXE"}) {
    SCOPED_TRACE(module);
    struct stat info {};
    ASSERT_EQ(::stat((kDemo / module).c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_EQ(harness::readFile(kDemo / module).substr(0, 10), "#!/bin/sh\n");
  }
}

// A copy of the demo next to a link to the built program, the way the build tree has it.
class DemoCopy {
 public:
  DemoCopy() {
    fs::create_directories(folder());
    for (const fs::directory_entry& entry : fs::directory_iterator(kDemo))
      fs::copy(entry.path(), folder() / entry.path().filename());
    fs::create_symlink(TUPIX_BINARY, root_.path() / "tupix");
  }
  fs::path folder() const { return root_.path() / "demo"; }
  fs::path outside() const { return root_.path(); }

 private:
  harness::TempDir root_;
};

// Menu choices lead to the module stand-ins, which come back to the courseware: a new run of
// tupix without the keys and records of the first (otherwise a scripted run would start over
// and over). Esc first, so that the keys also reach the menu from the introduction's directions.
TEST(DemoCourseware, ModuleChoicesComeBackToTheCourseware) {
  struct Case {
    const char* keys;
    const char* module;
  };
  const Case cases[] = {{"esc enter", "TUPIX.EXE"},
                        {"esc space enter", "NUMO.EXE"},
                        {"esc space space enter", "RIV.EXE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    DemoCopy demo;
    fs::path trace = demo.outside() / "trace.txt";
    harness::ProcessResult result =
        harness::runProgram(demo.folder(), {"--video=none", std::string("--keys=") + c.keys,
                                            "--trace=" + trace.string(), "--idle-limit=100"});
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> lines = harness::readLines(trace);
    ASSERT_FALSE(lines.empty());
    // The first run's trace ends with the hand-over: the second run wrote none of its own.
    std::string last = lines.back();
    EXPECT_NE(last.find(" handover "), std::string::npos) << last;
    EXPECT_EQ(last.substr(last.size() - std::string(c.module).size()), c.module) << last;
  }
}

// The same with every value as the argument after its option: the modules must leave out, or
// pass on, the two together. A time limit ends a run that starts over and over.
TEST(DemoCourseware, ModuleChoicesComeBackWithValuesAsSeparateArguments) {
  for (const char* keys : {"esc enter", "esc space enter"}) {
    SCOPED_TRACE(keys);
    DemoCopy demo;
    fs::path trace = demo.outside() / "trace.txt";
    harness::ProcessResult result =
        harness::runProcess("/usr/bin/timeout", demo.folder(),
                            {"120", TUPIX_BINARY, "--video", "none", "--keys", keys, "--trace",
                             trace.string(), "--idle-limit", "100"});
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<std::string> lines = harness::readLines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" handover "), std::string::npos) << lines.back();
    // The stand-in saw the headless run and did not wait to return.
    EXPECT_EQ(result.output.find("Returning"), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace tupix
