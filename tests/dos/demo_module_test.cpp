// The demo courseware's own DOS module in the real DOSBox, on an X server of the test's own, as
// a user meets it on the desktop: the menu's Practice Lab shows its screen in DOSBox, and a key
// there brings back tupix from its start-up.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <filesystem>
#include <set>

#include "dos/dos_fixture.h"
#include "support/child.h"
#include "support/harness.h"
#include "support/x_session.h"

namespace tupix::dos {
namespace {

namespace fs = std::filesystem;
using harness::readFile;

constexpr std::uint32_t kBlue = 0x0000AA;

// What each of the 25 text rows of the module's screen shows besides the blue background: the
// colours of its characters.
std::array<std::set<std::uint32_t>, 25> rowColours(const harness::Picture& screen) {
  std::array<std::set<std::uint32_t>, 25> rows;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (std::uint32_t colour = screen.at(x, y); colour != kBlue)
        rows[static_cast<std::size_t>(y * 25 / screen.height)].insert(colour);
  return rows;
}

std::array<std::set<std::uint32_t>, 25> practiceLabScreen() {
  std::array<std::set<std::uint32_t>, 25> rows;
  rows[2] = {0xFFFF55};   // Chemistry Demo
  rows[9] = {0xFFFFFF};   // The Practice Lab
  rows[11] = {0xAAAAAA};  // is not part of this demo.
  rows[20] = {0x55FFFF};  // Press a key to return to the menu.
  return rows;
}

TEST(DemoModule, PracticeLabShowsItsScreenInDosboxAndAKeyStartsTupixAgain) {
  for (const char* tool : {"dosbox", "Xvfb", "xdotool", "import"})
    if (!findTool(tool)) GTEST_SKIP() << "needs " << tool;
  std::string why;
  std::unique_ptr<harness::VirtualDisplay> display = harness::VirtualDisplay::start(1024, 768, why);
  ASSERT_TRUE(display) << why;
  std::vector<std::string> onDisplay = {display->environment()};
  harness::TempDir folder;
  for (const fs::directory_entry& entry : fs::directory_iterator(TUPIX_DEMO_BUILD))
    fs::copy(entry.path(), folder.path() / entry.path().filename());

  // tupix and DOSBox both in windows; the keys lead to the Practice Lab.
  // The libraries behind the window (D-Bus) keep memory to the end on purpose, which the
  // sanitizer build would count as a leak: leaks are not the question here.
  TupixRun run(folder.path(), {"--scale=1", "--keys=esc space enter"},
               {display->environment(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  std::optional<std::uint64_t> dosbox =
      display->findWindow("DOSBox", true, std::chrono::seconds(TupixRun::kBound));
  ASSERT_TRUE(dosbox) << "no DOSBox window";
  std::string window = std::to_string(*dosbox);
  std::array<std::set<std::uint32_t>, 25> shown;
  bool screen = run.waitFor([&] {
    std::optional<harness::Picture> picture = harness::parsePpm(
        harness::runTool({"import", "-window", window, "-depth", "8", "ppm:-"}, onDisplay).output);
    if (picture) shown = rowColours(*picture);
    return picture && shown == practiceLabScreen();
  });
  ASSERT_TRUE(screen) << "the module's screen did not come";

  ASSERT_EQ(harness::runTool({"xdotool", "windowfocus", "--sync", window}, onDisplay).status, 0);
  ASSERT_EQ(harness::runTool({"xdotool", "key", "space"}, onDisplay).status, 0);
  // The same process, started again: its window, without the keys of the first run.
  std::optional<std::uint64_t> again =
      display->findWindow("tupix", true, std::chrono::seconds(TupixRun::kBound), run.pid());
  ASSERT_TRUE(again) << "tupix did not start again";
  std::string arguments = readFile("/proc/" + std::to_string(run.pid()) + "/cmdline");
  EXPECT_EQ(arguments.find("--keys"), std::string::npos) << arguments;
  EXPECT_TRUE(run.children().empty());

  ::kill(run.pid(), SIGTERM);
  harness::ProcessResult result = run.wait();
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_TRUE(fs::is_empty(run.temp()));
}

}  // namespace
}  // namespace tupix::dos
