// The demo courseware as the build lays it out: the pictures in the exact file format and sizes
// that the scenes need, and the module programs the menu hands over to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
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

const Scene& chartScene(int code) {
  const Scene* scene = sceneFor(code);
  EXPECT_TRUE(scene != nullptr && scene->picture == "CART.DAT") << "scene " << code;
  return *scene;
}

// Whether a scene writes a name over the character cell (row, column).
bool writesOver(const Scene& scene, int row, int column) {
  for (const SceneLabel& name : scene.labels)
    if (name.row == row && column >= name.column &&
        column < name.column + static_cast<int>(name.text.size()))
      return true;
  return false;
}

// Both chart scenes show one picture and write their names over it, partly in the same places.
// What the picture holds under one scene's names is there for the other scene: it must show it.
TEST(DemoCourseware, ChartHidesUnderANameOnlyWhatTheOtherSceneShows) {
  PixelImage chart = imageOf(harness::readFile(kDemo / "CART.DAT"));
  const Scene* scenes[] = {&chartScene(2), &chartScene(3)};
  for (int row = 1; row * 8 <= chart.height; ++row)
    for (int column = 1; column * 8 <= chart.width; ++column) {
      bool drawn = false;
      for (int y = (row - 1) * 8; y < row * 8; ++y)
        for (int x = (column - 1) * 8; x < column * 8; ++x) drawn |= pixel(chart, x, y) != 0;
      if (!drawn) continue;
      EXPECT_FALSE(writesOver(*scenes[0], row, column) && writesOver(*scenes[1], row, column))
          << "row " << row << " column " << column;
    }
}

// The columns of a drawing that hold ink, each as its pixels from the top, blank ones left out.
std::vector<std::string> inkColumns(const demo::Canvas& canvas) {
  std::vector<std::string> columns;
  for (int x = 0; x < canvas.width(); ++x) {
    std::string column;
    for (int y = 0; y < canvas.height(); ++y) column += canvas.get(x, y) != 0 ? '#' : '.';
    if (column.find('#') != std::string::npos) columns.push_back(column);
  }
  return columns;
}

// Beside each name that a chart scene writes, a badge of its element (the element's symbol on
// the colour of the named cells) in a cell that the scene leaves to the picture. Xenon and
// Chromium have none: the cells beside them are seen beside Iron and Krypton in the other scene.
TEST(DemoCourseware, ChartNamesHaveTheirElementBesideThem) {
  struct Case {
    int scene;
    std::string_view name;
    int row, column;  // the badge
    std::string_view symbol;
  };
  const Case cases[] = {{2, "Iron", 7, 32, "Fe"},
                        {2, "Krypton", 14, 25, "Kr"},
                        {2, "Nickel", 6, 25, "Ni"},
                        {2, "Oxygen", 8, 25, "O"},
                        {3, "Yttrium", 6, 18, "Y"}};
  PixelImage chart = imageOf(harness::readFile(kDemo / "CART.DAT"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const Scene& scene = chartScene(c.scene);
    const SceneLabel* label = nullptr;
    for (const SceneLabel& each : scene.labels)
      if (each.text.find(c.name) != std::string_view::npos) label = &each;
    ASSERT_NE(label, nullptr);
    int first = label->column + static_cast<int>(label->text.find(c.name));
    int last = first + static_cast<int>(c.name.size()) - 1;
    // Right after the name, or just above or below one of its letters.
    bool after = c.row == label->row && c.column == last + 1;
    bool overOrUnder = (c.row == label->row - 1 || c.row == label->row + 1) && c.column >= first &&
                       c.column <= last;
    EXPECT_TRUE(after || overOrUnder) << "badge at row " << c.row << " column " << c.column;
    EXPECT_FALSE(writesOver(scene, c.row, c.column));
    // A filled cell of the named colour with the symbol in the background colour: the ink of
    // its five middle rows, narrowed to the columns used, is the symbol in our small letters.
    int x = (c.column - 1) * 8, y = (c.row - 1) * 8;
    EXPECT_EQ(pixel(chart, x, y), 3);
    demo::Canvas badge(8, 5), symbol(8, 5);
    for (int line = 0; line < 5; ++line)
      for (int column = 0; column < 8; ++column)
        badge.set(column, line, pixel(chart, x + column, y + 1 + line) == 0 ? 1 : 0);
    demo::smallText(symbol, 0, 0, c.symbol, 1);
    EXPECT_EQ(inkColumns(badge), inkColumns(symbol));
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
