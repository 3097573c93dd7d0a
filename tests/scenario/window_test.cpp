// The real program in a window on an X server of its own: what it shows, the keys typed into
// it, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/screen/overlay.h"
#include "host/sdl/sdl_host.h"
#include "machine/render.h"
#include "support/child.h"
#include "support/harness.h"
#include "support/x_session.h"

namespace tupix {
namespace {

using namespace std::chrono_literals;
using harness::eventsOf;
using harness::kPatience;
using harness::Process;
using harness::readFile;
using harness::TempDir;

// The colour number of an exact CGA colour; -1 for anything else.
int colourNumber(std::uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (kCgaColours[static_cast<std::size_t>(i)] == rgb) return i;
  return -1;
}

std::vector<int> coloursOf(const harness::Picture& picture) {
  std::vector<int> colours;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) colours.push_back(colourNumber(picture.at(x, y)));
  return colours;
}

std::vector<std::string> keysOf(const std::filesystem::path& trace) {
  std::vector<std::string> keys;
  for (const std::string& event : eventsOf(trace))
    if (event.rfind("key ", 0) == 0) keys.push_back(event);
  return keys;
}

// Whether the window shows these pieces of an overlay exactly.
bool showsPieces(const harness::Picture& shown, const std::vector<OverlayPiece>& pieces) {
  for (const OverlayPiece& piece : pieces)
    for (int y = 0; y < piece.place.height; ++y)
      for (int x = 0; x < piece.place.width; ++x)
        if (shown.at(piece.place.x + x, piece.place.y + y) !=
            (piece.pixels[static_cast<std::size_t>(y) * piece.place.width + x] & 0xFFFFFFu))
          return false;
  return true;
}

// A test's own X server and the tools that drive it; skips the test when they are missing.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!harness::onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    std::string why;
    display_ = harness::VirtualDisplay::start(1024, 768, why);
    if (!display_) GTEST_SKIP() << why;
  }

  std::vector<std::string> environment() const {
    // No sound card here; leak reports of the graphics libraries are not ours.
    return {display_->environment(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
  }

  std::unique_ptr<Process> launch(const TempDir& dir, std::vector<std::string> arguments,
                                  const std::vector<std::string>& more = {}) {
    arguments.insert(arguments.begin(), TUPIX_BINARY);
    std::vector<std::string> all = environment();
    all.insert(all.end(), more.begin(), more.end());
    return std::make_unique<Process>(dir.path(), arguments, all);
  }

  harness::ChildResult tool(const std::vector<std::string>& argv) const {
    return harness::runTool(argv, environment());
  }

  // The window's id, once it is on the screen: the one `program` made.
  std::string findWindow(const Process& program) const {
    std::string id;
    harness::eventually(
        [&] {
          harness::ChildResult found = tool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                             std::to_string(program.pid()), "--name", "^tupix"});
          if (found.status != 0 || found.output.empty()) return false;
          id = found.output.substr(0, found.output.find('\n'));
          return true;
        },
        kPatience);
    return id;
  }

  void type(const std::string& window, const std::vector<std::string>& keys) const {
    ASSERT_EQ(tool({"xdotool", "windowfocus", "--sync", window}).status, 0);
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    ASSERT_EQ(tool(argv).status, 0);
  }

  // The window's own keys reached nothing of the program: Esc is the next key it gets and its
  // next dump is its answer; then the window is closed and Esc is the only key in the trace.
  void expectOnlyEscReachesTheProgram(const TempDir& dir, const std::string& window,
                                      Process& program) const {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "d/0002.txt"));
    type(window, {"Escape"});
    EXPECT_TRUE(harness::eventually(
        [&] { return std::filesystem::exists(dir.path() / "d/0002.txt"); }, kPatience));
    ASSERT_TRUE(display_->closeWindow(std::stoull(window)));
    EXPECT_EQ(program.waitFor(kPatience), std::optional<int>(0));
    EXPECT_EQ(keysOf(dir.path() / "t.txt"), std::vector<std::string>{"key 1b"});
  }

  std::optional<harness::Picture> capture(const std::string& window) const {
    return harness::parsePpm(tool({"import", "-window", window, "-depth", "8", "ppm:-"}).output);
  }

  // Where the window is and how large, as "X,Y WxH".
  std::string geometry(const std::string& window) const {
    std::string text = tool({"xdotool", "getwindowgeometry", window}).output;
    auto after = [&](const std::string& label) {
      std::size_t at = text.find(label);
      if (at == std::string::npos) return std::string();
      at += label.size();
      return text.substr(at, text.find_first_of(" \n", at) - at);
    };
    return after("Position: ") + " " + after("Geometry: ");
  }

  // Waits for the first dump of a run and returns its picture's colours.
  static std::vector<int> firstScreen(const TempDir& dir) {
    std::optional<harness::Picture> first;
    harness::eventually(
        [&] {
          if (!std::filesystem::exists(dir.path() / "d/0001.txt")) return false;
          first = harness::readPng(dir.path() / "d/0001.png");
          return first.has_value();
        },
        harness::kPatience);
    return first ? coloursOf(*first) : std::vector<int>{};
  }

  std::unique_ptr<harness::VirtualDisplay> display_;
};

// The CGA colour numbers of a native picture, taken from the window's picture by undoing the
// scaling: the 4:3 area in the middle, each native pixel sampled at its centre.
std::vector<int> unscale(const harness::Picture& window, int width, int height) {
  int areaWidth = window.width, areaHeight = window.height;
  if (areaWidth * 3 > areaHeight * 4)
    areaWidth = static_cast<int>(std::lround(areaHeight * 4.0 / 3.0));
  else
    areaHeight = static_cast<int>(std::lround(areaWidth * 3.0 / 4.0));
  int left = (window.width - areaWidth) / 2, top = (window.height - areaHeight) / 2;
  std::vector<int> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      colours.push_back(colourNumber(window.at(left + (2 * x + 1) * areaWidth / (2 * width),
                                               top + (2 * y + 1) * areaHeight / (2 * height))));
  return colours;
}

TEST_F(WindowTest, ShowsWhatTheHeadlessRunDumpsAndTakesKeysFromTheKeyboard) {
  TempDir headless;
  harness::writeCourseware(headless);
  harness::ProcessResult reference =
      harness::runProgram(headless.path(), {"--video=none", "--keys=esc space space", "--dump=d"});
  ASSERT_EQ(reference.status, 0) << reference.errors;
  std::optional<harness::Picture> expected = harness::readPng(headless.path() / "d/0004.png");
  ASSERT_TRUE(expected);

  TempDir dir;
  harness::writeCourseware(dir);
  std::unique_ptr<Process> program = launch(dir, {"--scale=2", "--dump=d", "--trace=t.txt"});
  std::string window = findWindow(*program);
  ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
  ASSERT_TRUE(harness::eventually(
      [&] { return std::filesystem::exists(dir.path() / "d/0001.txt"); }, kPatience));
  // One key at a time, each once the program waits for it, as a headless run types them: two
  // keys that arrive together make one wait and one dump.
  for (auto [key, dump] : {std::pair<const char*, const char*>{"Escape", "d/0002.txt"},
                           {"space", "d/0003.txt"},
                           {"space", "d/0004.txt"}}) {
    type(window, {key});
    ASSERT_TRUE(
        harness::eventually([&] { return std::filesystem::exists(dir.path() / dump); }, kPatience))
        << dump;
  }
  // The file may be there before all of it is written.
  std::string expectedText = readFile(headless.path() / "d/0004.txt");
  EXPECT_TRUE(harness::eventually(
      [&] { return readFile(dir.path() / "d/0004.txt") == expectedText; }, kPatience))
      << readFile(dir.path() / "d/0004.txt");

  // What the window shows catches up with the dump within a frame or so; at another size
  // too, with black bars beside the 4:3 picture.
  std::vector<int> wanted = coloursOf(*expected);
  struct Size {
    int width, height;
  };
  for (Size size : {Size{640, 480}, Size{800, 500}}) {
    if (size.width != 640) {
      ASSERT_EQ(tool({"xdotool", "windowsize", window, std::to_string(size.width),
                      std::to_string(size.height)})
                    .status,
                0);
    }
    std::vector<int> shown;
    std::uint32_t corner = 0;
    bool same = harness::eventually(
        [&] {
          std::optional<harness::Picture> picture = capture(window);
          if (!picture || picture->width != size.width || picture->height != size.height)
            return false;
          shown = unscale(*picture, expected->width, expected->height);
          corner = picture->at(0, 0);
          return shown == wanted;
        },
        kPatience);
    if (!same) {
      int differing = 0;
      for (std::size_t i = 0; i < wanted.size() && i < shown.size(); ++i)
        differing += wanted[i] != shown[i];
      ADD_FAILURE() << differing << " of " << wanted.size() << " pixels differ at " << size.width
                    << "x" << size.height;
    }
    EXPECT_EQ(corner, 0u);
  }

  type(window, {"space", "Return"});  // Exit
  EXPECT_EQ(program->waitFor(kPatience), std::optional<int>(0)) << readFile(dir.path() / ".stderr");
  std::vector<std::string> events = eventsOf(dir.path() / "t.txt");
  std::vector<std::string> keys;
  for (const std::string& event : events)
    if (event.rfind("key ", 0) == 0) keys.push_back(event);
  EXPECT_EQ(keys, (std::vector<std::string>{"key 1b", "key 20", "key 20", "key 20", "key 0d"}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "exit 0");
}

// Without a window manager nobody carries out SDL's request for full screen: the window covers
// the display itself, and the picture is whole there and again once back in the window.
TEST_F(WindowTest, FullScreenWithoutAWindowManagerShowsTheWholePicture) {
  TempDir dir;
  harness::writeCourseware(dir);
  std::unique_ptr<Process> program = launch(dir, {"--scale=2", "--dump=d"});
  std::string window = findWindow(*program);
  ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
  std::vector<int> wanted = firstScreen(dir);
  ASSERT_FALSE(wanted.empty());
  const int width = 320, height = 200;
  ASSERT_EQ(wanted.size(), static_cast<std::size_t>(width * height));

  type(window, {"alt+Return"});
  EXPECT_TRUE(harness::eventually(
      [&] {
        std::optional<harness::Picture> screen = capture("root");
        return screen && geometry(window) == "0,0 1024x768" &&
               unscale(*screen, width, height) == wanted;
      },
      kPatience))
      << geometry(window);
  type(window, {"alt+Return"});
  EXPECT_TRUE(harness::eventually(
      [&] {
        std::optional<harness::Picture> shown = capture(window);
        return shown && shown->width == 640 && shown->height == 480 &&
               unscale(*shown, width, height) == wanted;
      },
      kPatience))
      << geometry(window);
  ASSERT_TRUE(display_->closeWindow(std::stoull(window)));
  EXPECT_EQ(program->waitFor(kPatience), std::optional<int>(0));
}

// Ctrl+F8 and Ctrl+F5 are answered below the picture, which makes room for the caption; the
// screenshot goes to the pictures folder the desktop names. Nothing of it reaches the program.
TEST_F(WindowTest, TheWindowsKeysAreAnsweredBelowThePictureAndNeverReachTheProgram) {
  TempDir dir;
  harness::writeCourseware(dir);
  TempDir home;
  std::filesystem::create_directories(home.path() / "Pictures");
  std::filesystem::create_directories(home.path() / ".config");
  home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  std::unique_ptr<Process> program =
      launch(dir, {"--scale=2", "--dump=d", "--trace=t.txt"},
             {"HOME=" + home.path().string(), "XDG_PICTURES_DIR=", "XDG_CONFIG_HOME=",
              // Shown until the next: this test looks at them at its own pace.
              "TUPIX_CAPTION_SECONDS=3600"});
  std::string window = findWindow(*program);
  ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
  std::vector<int> wanted = firstScreen(dir);
  ASSERT_FALSE(wanted.empty());

  // A window with a bar below the picture high enough for a caption: the picture stays as it
  // is. (A lower bar makes the picture smaller for the caption's time.)
  const int width = 640, height = 520;
  ASSERT_EQ(
      tool({"xdotool", "windowsize", window, std::to_string(width), std::to_string(height)}).status,
      0);
  auto showsCaption = [&](const std::string& text) {
    Overlay overlay{text, {}};
    std::vector<OverlayPiece> pieces = drawOverlay(overlay, width, height);
    EXPECT_LE(captionBand(overlay, width, height), (height - 480) / 2);
    return harness::eventually(
        [&] {
          std::optional<harness::Picture> shown = capture(window);
          return shown && shown->width == width && shown->height == height &&
                 showsPieces(*shown, pieces) && unscale(*shown, 320, 200) == wanted;
        },
        kPatience);
  };
  type(window, {"ctrl+F8"});
  EXPECT_TRUE(showsCaption("Sound off"));
  type(window, {"ctrl+F5"});
  std::filesystem::path shot;
  ASSERT_TRUE(harness::eventually(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(home.path() / "Pictures"))
          if (entry.path().extension() == ".png") shot = entry.path();
        return !shot.empty();
      },
      kPatience));
  EXPECT_TRUE(showsCaption("Screenshot saved: ~/Pictures/" + shot.filename().string()));
  std::optional<harness::Picture> saved;
  EXPECT_TRUE(
      harness::eventually([&] { return (saved = harness::readPng(shot)).has_value(); }, kPatience));
  if (saved) {
    EXPECT_EQ(coloursOf(*saved), wanted);
  }

  expectOnlyEscReachesTheProgram(dir, window, *program);
}

// F12 shows the window's keys over the picture; any key hides them again, and neither key
// reaches the program.
TEST_F(WindowTest, F12ShowsTheWindowsKeysUntilAnyKeyWithoutThemReachingTheProgram) {
  TempDir dir;
  harness::writeCourseware(dir);
  std::unique_ptr<Process> program = launch(dir, {"--scale=2", "--dump=d", "--trace=t.txt"});
  std::string window = findWindow(*program);
  ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
  std::vector<int> wanted = firstScreen(dir);
  ASSERT_FALSE(wanted.empty());
  std::vector<OverlayPiece> panel = drawOverlay(Overlay{"", windowKeysPanel()}, 640, 480);
  ASSERT_EQ(panel.size(), 1u);
  auto showing = [&](bool withPanel) {
    return harness::eventually(
        [&] {
          std::optional<harness::Picture> shown = capture(window);
          if (!shown || shown->width != 640 || shown->height != 480) return false;
          return withPanel ? showsPieces(*shown, panel) : unscale(*shown, 320, 200) == wanted;
        },
        kPatience);
  };
  for (const char* hide : {"x", "F12", "Return"}) {
    SCOPED_TRACE(hide);
    type(window, {"F12"});
    EXPECT_TRUE(showing(true));
    type(window, {hide});
    EXPECT_TRUE(showing(false));
  }
  expectOnlyEscReachesTheProgram(dir, window, *program);
  std::string dump = readFile(dir.path() / "d/0001.txt");
  EXPECT_EQ(dump.find("window's keys"), std::string::npos);
}

// Ctrl+C puts the text on the screen on the clipboard, as --text writes it, and the courseware
// never gets the key.
TEST_F(WindowTest, CtrlCCopiesTheScreensTextWithoutReachingTheProgram) {
  if (!harness::onPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  TempDir headless;
  harness::writeCourseware(headless);
  ASSERT_EQ(harness::runProgram(headless.path(), {"--video=none", "--text=s.txt"}).status, 0);
  std::vector<std::string> text = harness::readLines(headless.path() / "s.txt");
  ASSERT_FALSE(text.empty());
  int lines = 0;
  ASSERT_EQ(std::sscanf(text[0].c_str(), "screen 1 wait tick 0 lines %d", &lines), 1) << text[0];
  std::string expected;
  for (int i = 1; i <= lines && i < static_cast<int>(text.size()); ++i)
    expected += text[static_cast<std::size_t>(i)] + "\n";
  ASSERT_NE(expected.find("DIRECTIONS"), std::string::npos) << expected;

  TempDir dir;
  harness::writeCourseware(dir);
  std::unique_ptr<Process> program = launch(dir, {"--scale=2", "--dump=d", "--trace=t.txt"});
  std::string window = findWindow(*program);
  ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
  ASSERT_FALSE(firstScreen(dir).empty());
  type(window, {"ctrl+c"});
  std::string copied;
  // Each look bounded: a clipboard's owner that never answers would keep xclip waiting.
  EXPECT_TRUE(harness::eventually(
      [&] {
        copied = tool({"timeout", "10", "xclip", "-o", "-selection", "clipboard"}).output;
        return copied == expected;
      },
      kPatience))
      << copied;
  expectOnlyEscReachesTheProgram(dir, window, *program);
}

// The Introduction starts the program again: its window comes back where and as the user left
// it, in full screen and out of it, and a sound card that is missing is said once.
TEST_F(WindowTest, TheWindowAndItsWarningsOutliveTheProgramsStartOfItself) {
  TempDir dir;
  harness::writeCourseware(dir);
  dir.write("TUPIX.EXE", "this program");
  std::unique_ptr<Process> program =
      launch(dir, {"--scale=2", "--dump=d", "--trace=t.txt"}, {"SDL_AUDIODRIVER=none-such"});
  std::string window = findWindow(*program);
  ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
  ASSERT_EQ(tool({"xdotool", "windowsize", window, "800", "500"}).status, 0);
  ASSERT_EQ(tool({"xdotool", "windowmove", window, "30", "40"}).status, 0);
  ASSERT_TRUE(harness::eventually([&] { return geometry(window) == "30,40 800x500"; }, kPatience))
      << geometry(window);
  type(window, {"alt+Return"});
  ASSERT_TRUE(harness::eventually([&] { return geometry(window) == "0,0 1024x768"; }, kPatience))
      << geometry(window);
  type(window, {"Escape"});
  ASSERT_TRUE(harness::eventually(
      [&] { return std::filesystem::exists(dir.path() / "d/0002.txt"); }, kPatience));
  type(window, {"Return"});
  // The trace is complete once the first run's window has gone.
  ASSERT_TRUE(harness::eventually([&] { return std::filesystem::exists(dir.path() / "t.txt"); },
                                  kPatience));
  std::string again = findWindow(*program);
  ASSERT_FALSE(again.empty()) << readFile(dir.path() / ".stderr");
  EXPECT_TRUE(harness::eventually([&] { return geometry(again) == "0,0 1024x768"; }, kPatience))
      << geometry(again);
  type(again, {"alt+Return"});
  EXPECT_TRUE(harness::eventually([&] { return geometry(again) == "30,40 800x500"; }, kPatience))
      << geometry(again);
  ASSERT_TRUE(display_->closeWindow(std::stoull(again)));
  EXPECT_EQ(program->waitFor(kPatience), std::optional<int>(0));
  std::string errors = readFile(dir.path() / ".stderr");
  std::size_t said = 0;
  for (std::size_t at = errors.find("no sound:"); at != std::string::npos;
       at = errors.find("no sound:", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << errors;
}

TEST_F(WindowTest, AKeyListGivesTheDumpsAndEventsOfTheHeadlessRun) {
  // Round the menu and a half: Exit.
  const std::string keys = "--keys=esc space space space space space space space enter";
  TempDir headless;
  harness::writeCourseware(headless);
  ASSERT_EQ(
      harness::runProgram(headless.path(), {"--video=none", keys, "--dump=d", "--trace=t.txt"})
          .status,
      0);
  TempDir dir;
  harness::writeCourseware(dir);
  std::unique_ptr<Process> program = launch(dir, {"--scale=1", keys, "--dump=d", "--trace=t.txt"});
  ASSERT_EQ(program->waitFor(kPatience), std::optional<int>(0)) << readFile(dir.path() / ".stderr");
  EXPECT_EQ(eventsOf(dir.path() / "t.txt"), eventsOf(headless.path() / "t.txt"));
  for (int dump = 1; dump <= 10; ++dump) {
    for (const char* kind : {".txt", ".png"}) {
      char number[8];
      std::snprintf(number, sizeof number, "%04d", dump);
      std::string name = "d/" + std::string(number) + kind;
      ASSERT_TRUE(std::filesystem::exists(headless.path() / name)) << name;
      EXPECT_EQ(readFile(dir.path() / name), readFile(headless.path() / name)) << name;
    }
  }
}

TEST_F(WindowTest, AFatalErrorIsAlsoReportedOnStandardErrorOnceTheWindowIsGone) {
  TempDir dir;  // no module here: the practice lab cannot start
  harness::writeCourseware(dir);
  std::unique_ptr<Process> program = launch(dir, {"--scale=1", "--keys=esc space enter"});
  EXPECT_EQ(program->waitFor(kPatience), std::optional<int>(53));
  std::string errors = readFile(dir.path() / ".stderr");
  std::size_t report = errors.find("tupix: File not found at address ");
  EXPECT_NE(report, std::string::npos) << errors;
  // Then the file at fault, named.
  EXPECT_NE(errors.find("\ntupix: NUMO.EXE is missing from ", report), std::string::npos) << errors;
}

// A fatal end of a run that its user types (no key list) keeps the window: the report on it, the
// reason in its title, until a key or the close. From a desktop's menu there is no terminal
// for the lines on standard error. The status is the error's all the same.
TEST_F(WindowTest, AFatalEndOfATypedRunStaysOnScreenWithItsReasonUntilAKeyOrTheClose) {
  struct Case {
    const char* what;
    bool dosModule;  // NUMO.EXE a DOS program, with no DOSBox to run it
    bool byKey;      // otherwise the close button
    const char* reason;
  };
  const Case cases[] = {
      {"DOS module without DOSBox, then a key", true, true,
       "NUMO.EXE is a DOS program and needs the DOS emulator dosbox, which is not installed"},
      {"no module, then the close", false, false, "File not found at address 0A1C:02E4"},
  };
  TempDir noDosbox;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    harness::writeCourseware(dir);
    if (c.dosModule) dir.write("NUMO.EXE", harness::exeFile(0, 2, 0, 2, 16, 28, 1024));
    const std::vector<std::string> path = {"PATH=" + noDosbox.path().string()};
    harness::ProcessResult reference = harness::runProcess(
        TUPIX_BINARY, dir.path(), {"--video=none", "--keys=esc space enter", "--dump=ref"}, path);
    ASSERT_EQ(reference.status, 53) << reference.errors;
    std::optional<harness::Picture> report = harness::readPng(dir.path() / "ref/0004.png");
    ASSERT_TRUE(report);

    std::unique_ptr<Process> program = launch(dir, {"--scale=2", "--dump=d"}, path);
    std::string window = findWindow(*program);
    ASSERT_FALSE(window.empty()) << readFile(dir.path() / ".stderr");
    // Room below the picture for the reason in up to three lines.
    const int width = 640, height = 560;
    ASSERT_EQ(tool({"xdotool", "windowsize", window, std::to_string(width), std::to_string(height)})
                  .status,
              0);
    // A key at a time, each once the program waits for it.
    for (auto [key, dump] : {std::pair<const char*, const char*>{"", "d/0001.txt"},
                             {"Escape", "d/0002.txt"},
                             {"space", "d/0003.txt"}}) {
      if (*key) type(window, {key});
      ASSERT_TRUE(harness::eventually([&] { return std::filesystem::exists(dir.path() / dump); },
                                      kPatience))
          << dump;
    }
    type(window, {"Return"});
    const std::string title = std::string(c.reason) + "; press a key or close the window";
    std::string shownTitle;
    // Asserted: the tools below would wait for good on a window that is gone.
    ASSERT_TRUE(harness::eventually(
        [&] {
          shownTitle = tool({"xdotool", "getwindowname", window}).output;
          return shownTitle == title + "\n";
        },
        kPatience))
        << shownTitle;
    ASSERT_EQ(program->waitFor(0ms), std::nullopt) << "the window did not stay";
    // The report as the headless run leaves it (the cursor blinks below it), the reason below.
    std::vector<int> wanted = coloursOf(*report);
    Overlay reason{title, {}};
    ASSERT_LE(captionBand(reason, width, height), (height - 480) / 2);
    std::vector<OverlayPiece> caption = drawOverlay(reason, width, height);
    EXPECT_TRUE(harness::eventually(
        [&] {
          std::optional<harness::Picture> picture = capture(window);
          return picture && picture->width == width && picture->height == height &&
                 showsPieces(*picture, caption) &&
                 unscale(*picture, report->width, report->height) == wanted;
        },
        kPatience));
    ASSERT_EQ(program->waitFor(0ms), std::nullopt) << "the window did not stay";

    if (c.byKey)
      type(window, {"x"});
    else
      ASSERT_TRUE(display_->closeWindow(std::stoull(window)));
    EXPECT_EQ(program->waitFor(kPatience), std::optional<int>(53));
    std::string errors = readFile(dir.path() / ".stderr");
    EXPECT_NE(errors.find("tupix: File not found at address "), std::string::npos) << errors;
  }
}

// The frequency of each sounding stretch of a recording (16-bit mono, 48 kHz): the median
// period between rising zero crossings, so that a skip in the recording does not count.
std::vector<double> noteFrequencies(const std::vector<std::int16_t>& samples) {
  constexpr int kQuiet = 1000;       // below this the speaker is silent (the wave is at 8192)
  constexpr std::size_t kGap = 480;  // 10 ms of quiet ends a note
  std::vector<double> notes;
  std::size_t i = 0;
  while (i < samples.size()) {
    while (i < samples.size() && std::abs(samples[i]) < kQuiet) ++i;
    std::size_t start = i, quiet = 0, end = i;
    for (; i < samples.size() && quiet < kGap; ++i) {
      if (std::abs(samples[i]) < kQuiet) {
        ++quiet;
      } else {
        quiet = 0;
        end = i;
      }
    }
    if (end - start < 2400) continue;  // shorter than 50 ms: not a note of the tune
    std::vector<double> crossings, periods;
    for (std::size_t k = start + 1; k <= end; ++k)
      if (samples[k - 1] < 0 && samples[k] >= 0)
        crossings.push_back(static_cast<double>(k - 1) +
                            -samples[k - 1] / static_cast<double>(samples[k] - samples[k - 1]));
    for (std::size_t k = 1; k < crossings.size(); ++k)
      periods.push_back(crossings[k] - crossings[k - 1]);
    if (periods.empty()) continue;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    notes.push_back(48000.0 / periods[periods.size() / 2]);
  }
  return notes;
}

TEST_F(WindowTest, TheAnimationsTunePlaysThroughTheSoundCard) {
  // A script whose first page is the animated scene.
  std::string script(37 * 2, '\0');
  for (std::size_t k = 0; k < script.size(); k += 2) script.replace(k, 2, "\r\n");
  script += "5\r\n";
  for (int k = 0; k < 8; ++k) script += "line\r\n";
  script += "7\r\n*\r\n";
  TempDir dir;
  harness::writeCourseware(dir, script);
  std::filesystem::path recording = dir.path() / "sound.raw";
  std::vector<std::string> environment = this->environment();
  environment.push_back("SDL_AUDIODRIVER=disk");
  environment.push_back("SDL_DISKAUDIOFILE=" + recording.string());
  // "+" starts the animation; Esc, typed at the animation's first look at the keyboard, is
  // found at its second, once the whole tune has played, however late the run got going. The
  // second Esc leads to the menu a while later, once the sound card has played the last note
  // out, and the menu's Exit ends the run.
  Process program(dir.path(),
                  {TUPIX_BINARY, "--scale=1", "--keys=+ esc @3000:esc space space space enter"},
                  environment);
  ASSERT_EQ(program.waitFor(kPatience), std::optional<int>(0)) << readFile(dir.path() / ".stderr");

  std::string bytes = readFile(recording);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::vector<double> notes = noteFrequencies(samples);
  ASSERT_GE(notes.size(), 8u);
  const double tune[] = {523, 784, 622, 932, 699, 1047, 466, 699};
  for (int k = 0; k < 8; ++k) {
    double expected = 1193180.0 / std::floor(1193180.0 / tune[k]);  // what the 8253 makes
    EXPECT_NEAR(notes[k], expected, expected * 0.002) << "note " << k + 1;
  }
}

TEST(Window, WithoutADisplayTheProgramSaysHowToRunWithoutOne) {
  // No X server to reach, or only SDL's invisible stand-ins for one.
  for (std::vector<std::string> environment :
       {std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
        std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"}}) {
    TempDir dir;
    harness::ProcessResult result = harness::runProgram(dir.path(), {}, environment);
    EXPECT_EQ(result.status, 2) << environment.back();
    EXPECT_NE(result.errors.find("--video=none"), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
  }
}

}  // namespace
}  // namespace tupix
