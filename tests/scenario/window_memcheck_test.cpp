// The real program in a window under valgrind's memcheck, ended every way a window run ends.
// AddressSanitizer sees only our own code; memcheck also sees what libX11 and SDL do with our
// memory and we with theirs (a handler set on a display that is gone, a buffer handed over),
// which is where a window's end goes wrong.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "dos/dos_fixture.h"
#include "support/child.h"
#include "support/harness.h"
#include "support/x_session.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;
using harness::eventsOf;
using harness::Process;
using harness::readFile;
using harness::TempDir;

// Everything runs many times slower under memcheck, and the machine may be loaded.
constexpr std::chrono::seconds kPatience{240};

// What ends the run.
enum class End {
  ExitKeys,          // Exit chosen in the menu by --keys
  CloseButton,       // the window manager's close button, at the first page
  Terminated,        // SIGTERM at the first page
  ServerKilled,      // the X server ends at the first page
  WindowDestroyed,   // another client destroys the window at the first page
  DosModule,         // the menu hands over to a DOS module, which returns its status
  CopiedThenClosed,  // Ctrl+C, another program reads the clipboard, then the close button
};

struct Scenario {
  const char* name;
  End end;
  int status;
  const char* lastEvent;  // the trace's last line, without its tick
};

const Scenario kScenarios[] = {
    {"ExitFromTheMenu", End::ExitKeys, 0, "exit 0"},
    {"CloseButton", End::CloseButton, 0, "exit 0"},
    {"Sigterm", End::Terminated, 0, "exit 0"},
    {"XServerKilled", End::ServerKilled, 3, "exit 3"},
    {"WindowDestroyed", End::WindowDestroyed, 3, "exit 3"},
    {"DosModuleHandOverAndReturn", End::DosModule, 7, "handover NUMO.EXE"},
    {"TextCopiedThenCloseButton", End::CopiedThenClosed, 0, "exit 0"},
};
// Not here: a module that hands back to TUPIX.EXE. This program then starts itself again
// through /proc/self/exe, which under valgrind is valgrind's own tool, not the program, so
// that start fails under valgrind whatever is traced.

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

// memcheck's "ERROR SUMMARY" line of each process in the run's logs (a log a process, %p),
// keyed by the log's name.
std::map<std::string, std::string> errorSummaries(const fs::path& folder) {
  std::map<std::string, std::string> summaries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("memcheck.", 0) != 0) continue;
    std::ifstream log(entry.path());
    for (std::string line; std::getline(log, line);) {
      std::size_t at = line.find("ERROR SUMMARY:");
      if (at != std::string::npos) summaries[name] = line.substr(at);
    }
  }
  return summaries;
}

class WindowMemcheck : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
#ifdef TUPIX_SANITIZED
    GTEST_SKIP() << "valgrind cannot run a program built with the sanitizers";
#endif
    for (const char* tool : {"valgrind", "Xvfb"})
      if (!harness::onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    if (GetParam().end == End::DosModule && (!dos::findTool("dosbox") || !dos::findTool("nasm")))
      GTEST_SKIP() << "needs dosbox and nasm";
    if (GetParam().end == End::CopiedThenClosed)
      for (const char* tool : {"xdotool", "xclip"})
        if (!harness::onPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
};

TEST_P(WindowMemcheck, EndsWithoutAMemoryError) {
  const Scenario& s = GetParam();
  std::string why;
  std::unique_ptr<harness::VirtualDisplay> display = harness::VirtualDisplay::start(1024, 768, why);
  ASSERT_TRUE(display) << why;
  TempDir dir;
  harness::writeCourseware(dir);
  // No sound card here: SDL's dummy device still pulls the sound through our feed.
  std::vector<std::string> environment = {display->environment(), "SDL_AUDIODRIVER=dummy"};
  std::vector<std::string> arguments = {"--scale=1", "--trace=t.txt", "--dump=d"};
  TempDir home, temp, bin;
  if (s.end == End::ExitKeys) arguments.push_back("--keys=esc space space space enter");
  if (s.end == End::DosModule) {
    dos::assemble("returns", dir.path() / "NUMO.EXE", {"STATUS=7"});
    arguments.push_back("--keys=esc space enter");
    // DOSBox runs without a display, while this program has its window; DOSBox keeps its
    // settings under HOME, the session's folder is made in TMPDIR.
    bin.write("dosbox",
              "#!/bin/sh\nSDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec '" +
                  dos::findTool("dosbox")->string() + "' \"$@\"\n",
              0755);
    const char* path = std::getenv("PATH");
    environment.insert(environment.end(),
                       {"PATH=" + bin.path().string() + ":" + (path ? path : ""),
                        "HOME=" + home.path().string(), "TMPDIR=" + temp.path().string()});
  }
  // Leaks are not the question, and the libraries keep much to the end on purpose. A process
  // forked by the program (for DOSBox) or by a library (dbus's autolaunch) logs on its own until
  // it starts another program, which memcheck leaves alone (--trace-children=no).
  std::vector<std::string> argv = {"valgrind",
                                   "--error-exitcode=99",
                                   "--leak-check=no",
                                   "--errors-for-leak-kinds=none",
                                   "--trace-children=no",
                                   "--suppressions=" TUPIX_TESTS_SOURCE "/support/valgrind.supp",
                                   "--log-file=memcheck.%p.log",
                                   TUPIX_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  auto started = std::chrono::steady_clock::now();
  Process program(dir.path(), argv, environment);
  if (s.end != End::ExitKeys && s.end != End::DosModule) {
    ASSERT_TRUE(
        harness::eventually([&] { return fs::exists(dir.path() / "d/0001.txt"); }, kPatience))
        << readFile(dir.path() / ".stderr");
    std::optional<std::uint64_t> window =
        display->findWindow("tupix", true, kPatience, program.pid());
    ASSERT_TRUE(window);
    switch (s.end) {
      case End::CloseButton:
        ASSERT_TRUE(display->closeWindow(*window));
        break;
      case End::Terminated:
        program.signal(SIGTERM);
        break;
      case End::ServerKilled:
        display->stop();
        break;
      case End::WindowDestroyed:
        ASSERT_TRUE(display->destroyWindow(*window));
        break;
      case End::CopiedThenClosed: {
        // The window hands the text to other programs from its own thread, inside SDL.
        const std::vector<std::string> on = {display->environment()};
        const std::string id = std::to_string(*window);
        ASSERT_EQ(harness::runTool({"xdotool", "windowfocus", "--sync", id}, on).status, 0);
        ASSERT_EQ(harness::runTool({"xdotool", "key", "ctrl+c"}, on).status, 0);
        EXPECT_TRUE(harness::eventually(
            [&] {
              return harness::runTool({"timeout", "60", "xclip", "-o", "-selection", "clipboard"},
                                      on)
                         .output.find("DIRECTIONS") != std::string::npos;
            },
            kPatience));
        ASSERT_TRUE(display->closeWindow(*window));
        break;
      }
      default:
        break;
    }
  }
  std::optional<int> status = program.waitFor(kPatience);
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // The program runs in the process valgrind was started as.
  std::string own = "memcheck." + std::to_string(program.pid()) + ".log";
  std::map<std::string, std::string> summaries = errorSummaries(dir.path());
  std::printf("memcheck, %s (%.1f s): %s\n", s.name, seconds,
              summaries.count(own) ? summaries[own].c_str() : "no summary");
  EXPECT_TRUE(summaries.count(own)) << readFile(dir.path() / own);
  for (const auto& [name, summary] : summaries) {
    EXPECT_EQ(summary.rfind("ERROR SUMMARY: 0 errors ", 0), 0u) << name << ":\n"
                                                                << readFile(dir.path() / name);
  }

  ASSERT_EQ(status, std::optional<int>(s.status)) << readFile(dir.path() / ".stderr");
  std::vector<std::string> events = eventsOf(dir.path() / "t.txt");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), s.lastEvent);
  if (s.end == End::DosModule) {
    EXPECT_EQ(readFile(dir.path() / "SCORE.TXT"), "score 42\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, WindowMemcheck, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& scenario) {
                           return std::string(scenario.param.name);
                         });

}  // namespace
}  // namespace tupix
