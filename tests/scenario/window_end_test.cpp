// How a run in a window ends from outside: a signal, the window's close button, the display
// going away, the sound device failing. Each may come at any moment, and each ends the run the
// same way whenever it comes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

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
using harness::readLines;
using harness::TempDir;

// A script whose first page is the animated scene: "+" starts it, and its tune plays for about
// two seconds.
std::string animationScript() {
  std::string script;
  for (int k = 0; k < 37; ++k) script += "\r\n";
  script += "5\r\n";
  for (int k = 0; k < 8; ++k) script += "line\r\n";
  return script + "7\r\n*\r\n";
}

// Where in a run something comes from outside.
enum class Moment {
  Start,       // the program has just started: no window yet
  WindowMade,  // a window by the program's name exists, shown or not yet
  FirstWait,   // the first screen waits for a key
  Music,       // some time into the animation's tune
};

struct When {
  Moment moment;
  std::chrono::milliseconds after = 0ms;  // Music: how far into it the sound card has played
};

std::string describe(When when) {
  const char* names[] = {"at the start", "once the window is made", "at the first wait",
                         "during the tune"};
  return std::string(names[static_cast<int>(when.moment)]) +
         (when.moment == Moment::Music ? " +" + std::to_string(when.after.count()) + " ms" : "");
}

// A run of the program in a window on an X server of its own.
class WindowEnd : public ::testing::Test {
 protected:
  static constexpr const char* kSound = "sound.raw";

  void SetUp() override {
    if (!harness::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  }

  std::unique_ptr<harness::VirtualDisplay> startDisplay() {
    std::string why;
    std::unique_ptr<harness::VirtualDisplay> display =
        harness::VirtualDisplay::start(1024, 768, why);
    EXPECT_TRUE(display) << why;
    return display;
  }

  static std::vector<std::string> environment(const harness::VirtualDisplay& display) {
    // No sound card here; leak reports of the graphics libraries are not ours.
    return {display.environment(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
  }

  // Starts a run that dumps every wait; with `music`, the key list starts the animation's tune
  // right after the first wait, and what the sound card plays goes to the file kSound in the
  // folder as it is played (SDL's disk driver), so that a moment of the tune can be told.
  static std::unique_ptr<Process> launch(const harness::VirtualDisplay& display, const TempDir& dir,
                                         bool music) {
    harness::writeCourseware(dir, music ? animationScript() : "*\r\n");
    std::vector<std::string> argv = {TUPIX_BINARY, "--scale=1", "--dump=d", "--trace=t.txt"};
    std::vector<std::string> environment = WindowEnd::environment(display);
    if (music) {
      argv.push_back("--keys=+");
      environment.push_back("SDL_AUDIODRIVER=disk");
      environment.push_back("SDL_DISKAUDIOFILE=" + (dir.path() / kSound).string());
    }
    return std::make_unique<Process>(dir.path(), argv, environment);
  }

  // How much of the tune the sound card has played: the sound written since its first note
  // began (16-bit mono, 48 kHz); 0 before then. SDL writes the file 4 KB (some 40 ms) at a time,
  // and plays a latency (some 20 ms) behind the program, which is that much further on.
  static std::chrono::milliseconds tunePlayed(const std::filesystem::path& sound) {
    constexpr int kQuiet = 1000;  // below this the speaker is silent (the wave is at 8192)
    std::string bytes = readFile(sound);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    auto first = std::find_if(samples.begin(), samples.end(),
                              [](std::int16_t v) { return std::abs(v) >= kQuiet; });
    return std::chrono::milliseconds((samples.end() - first) / 48);
  }

  // Waits for the moment; the window by then, when there is one to be known.
  static std::optional<std::uint64_t> reach(const harness::VirtualDisplay& display,
                                            const Process& program, const TempDir& dir, When when) {
    switch (when.moment) {
      case Moment::Start:
        // A signal before the program blocks it would act as on any program.
        EXPECT_TRUE(harness::eventually(
            [&] { return harness::blocksSignal(program.pid(), SIGTERM); }, kPatience));
        return std::nullopt;
      case Moment::WindowMade:
        return display.findWindow("tupix", false, kPatience, program.pid());
      case Moment::FirstWait:
      case Moment::Music:
        EXPECT_TRUE(harness::eventually(
            [&] { return std::filesystem::exists(dir.path() / "d/0001.txt"); }, kPatience));
        if (when.moment == Moment::Music) {
          EXPECT_TRUE(harness::eventually(
              [&] { return tunePlayed(dir.path() / kSound) >= when.after; }, kPatience))
              << describe(when) << ": " << tunePlayed(dir.path() / kSound).count() << " ms played";
        }
        return display.findWindow("tupix", true, kPatience, program.pid());
    }
    return std::nullopt;
  }

  // The run ended as Exit ends it: with `status`, the trace's last line, and the end-of-program
  // work done (the start mode back in the last dump, the cursor home and shown).
  static void expectEnded(Process& program, const TempDir& dir, int status,
                          const std::string& context) {
    ASSERT_EQ(program.waitFor(kPatience), std::optional<int>(status))
        << context << "\n"
        << readFile(dir.path() / ".stderr");
    std::vector<std::string> events = eventsOf(dir.path() / "t.txt");
    ASSERT_FALSE(events.empty()) << context;
    EXPECT_EQ(events.back(), "exit " + std::to_string(status)) << context;
    int dumps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "d"))
      dumps += entry.path().extension() == ".txt";
    char last[32];
    std::snprintf(last, sizeof last, "d/%04d.txt", dumps);
    std::vector<std::string> screen = readLines(dir.path() / last);
    ASSERT_FALSE(screen.empty()) << context;
    EXPECT_EQ(screen[0], "mode 3 80x25 cursor 1,1 visible") << context;
  }
};

const When kMoments[] = {{Moment::WindowMade},
                         {Moment::FirstWait},
                         {Moment::Music, 150ms},
                         {Moment::Music, 800ms},
                         {Moment::Music, 1600ms}};

TEST_F(WindowEnd, ASignalEndsTheRunAsExitDoesWheneverItComes) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc to watch";
  std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
  ASSERT_TRUE(display);
  // Every signal at the first wait; at the other moments, one of them each, in turn.
  struct Case {
    int number;
    When when;
  };
  for (Case c : {Case{SIGTERM, {Moment::Start}}, Case{SIGINT, {Moment::WindowMade}},
                 Case{SIGTERM, {Moment::FirstWait}}, Case{SIGINT, {Moment::FirstWait}},
                 Case{SIGHUP, {Moment::FirstWait}}, Case{SIGTERM, {Moment::Music, 150ms}},
                 Case{SIGINT, {Moment::Music, 800ms}}, Case{SIGHUP, {Moment::Music, 1600ms}}}) {
    std::string context = std::string(strsignal(c.number)) + " " + describe(c.when);
    TempDir dir;
    std::unique_ptr<Process> program = launch(*display, dir, c.when.moment == Moment::Music);
    reach(*display, *program, dir, c.when);
    program->signal(c.number);
    expectEnded(*program, dir, 0, context);
  }
}

// As under nohup: the program was started with SIGHUP ignored.
TEST_F(WindowEnd, ASignalIgnoredWhenTheProgramStartsStaysIgnored) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc to watch";
  std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
  ASSERT_TRUE(display);
  TempDir dir;
  harness::writeCourseware(dir);
  // Esc leads to the menu after a while, if the run goes on.
  Process program(dir.path(),
                  {"sh", "-c", "trap '' HUP; exec \"$0\" \"$@\"", TUPIX_BINARY, "--scale=1",
                   "--dump=d", "--trace=t.txt", "--keys=@300:esc"},
                  environment(*display));
  reach(*display, program, dir, {Moment::Start});
  program.signal(SIGHUP);
  ASSERT_TRUE(harness::eventually(
      [&] { return std::filesystem::exists(dir.path() / "d/0002.txt"); }, kPatience));
  program.signal(SIGTERM);
  expectEnded(program, dir, 0, "SIGHUP ignored, then SIGTERM");
  std::vector<std::string> events = eventsOf(dir.path() / "t.txt");
  EXPECT_NE(std::find(events.begin(), events.end(), "key 1b"), events.end());
}

TEST_F(WindowEnd, TheCloseButtonEndsTheRunAsExitDoesWheneverItIsPressed) {
  std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
  ASSERT_TRUE(display);
  for (When when : kMoments) {
    TempDir dir;
    std::unique_ptr<Process> program = launch(*display, dir, when.moment == Moment::Music);
    std::optional<std::uint64_t> window = reach(*display, *program, dir, when);
    ASSERT_TRUE(window) << describe(when);
    EXPECT_TRUE(display->closeWindow(*window));
    expectEnded(*program, dir, 0, "close " + describe(when));
  }
}

// Other work keeping every core of the machine busy for as long as this lives.
class BusyCores {
 public:
  BusyCores() {
    unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned k = 0; k < cores; ++k)
      spinners_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& spinner : spinners_) spinner.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

// A close that comes while the program is busy drawing or handling something else, on a machine
// that is itself busy, must not be dropped: the moment is random within the first two seconds of
// the window, over many runs. Another run's window of the same name stays on the display all the
// while: a close meant for one window must reach that one (closes found by name alone went to
// the older window and seemed lost).
TEST_F(WindowEnd, TheCloseButtonIsNeverLostOnABusyMachine) {
  constexpr int kTries = 50;
  std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
  ASSERT_TRUE(display);
  std::random_device seeds;
  unsigned seed = seeds();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(0, 2000);
  TempDir otherDir;
  std::unique_ptr<Process> other = launch(*display, otherDir, false);
  std::optional<std::uint64_t> otherWindow =
      display->findWindow("tupix", true, kPatience, other->pid());
  ASSERT_TRUE(otherWindow);
  BusyCores busy;
  for (int k = 0; k < kTries; ++k) {
    int after = moment(random);
    std::string context = "try " + std::to_string(k + 1) + ", close " + std::to_string(after) +
                          " ms after the window appeared (seed " + std::to_string(seed) + ")";
    TempDir dir;
    std::unique_ptr<Process> program = launch(*display, dir, false);
    std::optional<std::uint64_t> window =
        display->findWindow("tupix", true, kPatience, program->pid());
    ASSERT_TRUE(window) << context;
    std::this_thread::sleep_for(std::chrono::milliseconds(after));  // the moment, not a wait
    EXPECT_TRUE(display->closeWindow(*window)) << context;
    expectEnded(*program, dir, 0, context);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(other->waitFor(std::chrono::milliseconds(0)), std::nullopt);
  EXPECT_TRUE(display->closeWindow(*otherWindow));
  expectEnded(*other, otherDir, 0, "the other run");
}

TEST_F(WindowEnd, TheDisplayGoingAwayEndsTheRunWithItsOwnStatusAndOneLine) {
  enum class How { ServerEnds, ConnectionClosed, WindowDestroyed };
  struct Case {
    How how;
    const char* name;
    When when;
  };
  for (Case c : {Case{How::ServerEnds, "the server ends", {Moment::FirstWait}},
                 Case{How::ServerEnds, "the server ends", {Moment::Music, 800ms}},
                 Case{How::ConnectionClosed, "the connection is closed", {Moment::FirstWait}},
                 Case{How::ConnectionClosed, "the connection is closed", {Moment::Music, 500ms}},
                 Case{How::WindowDestroyed, "the window is destroyed", {Moment::FirstWait}},
                 Case{How::WindowDestroyed, "the window is destroyed", {Moment::Music, 1200ms}}}) {
    std::string context = std::string(c.name) + " " + describe(c.when);
    std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
    ASSERT_TRUE(display);
    TempDir dir;
    std::unique_ptr<Process> program = launch(*display, dir, c.when.moment == Moment::Music);
    std::optional<std::uint64_t> window = reach(*display, *program, dir, c.when);
    ASSERT_TRUE(window) << context;
    switch (c.how) {
      case How::ServerEnds:
        display->stop();
        break;
      case How::ConnectionClosed:
        EXPECT_TRUE(display->disconnectClientOf(*window));
        break;
      case How::WindowDestroyed:
        EXPECT_TRUE(display->destroyWindow(*window));
        break;
    }
    expectEnded(*program, dir, 3, context);
    // One line of its own, none of Xlib's.
    std::string errors = readFile(dir.path() / ".stderr");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << context << ": " << errors;
    EXPECT_EQ(errors.rfind("tupix: ", 0), 0u) << context << ": " << errors;
  }
}

// Nothing defined leaves a C library's call by a C++ exception: when the display goes away, the
// program ends from its own frames. A debugger shows the stack of every throw of the run.
TEST_F(WindowEnd, NoExceptionCrossesTheWindowSystemsFramesWhenTheDisplayGoesAway) {
  if (!harness::onPath("gdb")) GTEST_SKIP() << "gdb is not installed";
  enum class How { ServerEnds, WindowDestroyed };
  for (How how : {How::ServerEnds, How::WindowDestroyed}) {
    const char* name = how == How::ServerEnds ? "the server ends" : "the window is destroyed";
    std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
    ASSERT_TRUE(display);
    TempDir dir;
    harness::writeCourseware(dir);
    dir.write("script.gdb",
              "set pagination off\nset print thread-events off\n"
              "catch throw\ncommands\n  backtrace\n  continue\nend\nrun\n");
    Process gdb(dir.path(),
                {"gdb", "-batch", "-nx", "-x", "script.gdb", "--args", TUPIX_BINARY, "--scale=1",
                 "--dump=d", "--trace=t.txt"},
                environment(*display));
    ASSERT_TRUE(harness::eventually(
        [&] { return std::filesystem::exists(dir.path() / "d/0001.txt"); }, kPatience))
        << name;
    std::optional<std::uint64_t> window = display->findWindow("tupix", true, kPatience);
    ASSERT_TRUE(window) << name;
    if (how == How::ServerEnds)
      display->stop();
    else
      EXPECT_TRUE(display->destroyWindow(*window));
    ASSERT_EQ(gdb.waitFor(kPatience), std::optional<int>(0)) << name;
    std::string output = readFile(dir.path() / ".stdout") + readFile(dir.path() / ".stderr");
    EXPECT_NE(output.find("exited with code 03"), std::string::npos) << name << ": " << output;
    // The run's own end is thrown once, so the catchpoint is seen to work.
    EXPECT_NE(output.find("exception thrown"), std::string::npos) << name << ": " << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("#", 0) != 0) continue;  // a frame of a backtrace
      for (const char* library : {"libX11", "libxcb", "libSDL2", "libGL", "libEGL", "_dri.so"})
        EXPECT_EQ(line.find(library), std::string::npos) << name << ": " << line << "\n" << output;
    }
  }
}

// The moment that a flag, read when the next event comes, would miss: the program has found
// nothing to do and is about to sleep without a deadline. A debugger stops it right there: in
// the window's case at the wait on the window's condition without a deadline (made by the
// program's thread, the first; the window's own thread sleeps elsewhere), with nothing found
// to do and the lock still held, so the signal's wake-up can only come after it.
TEST_F(WindowEnd, ASignalAsTheProgramFallsAsleepIsNotLost) {
  if (!harness::onPath("gdb")) GTEST_SKIP() << "gdb is not installed";
  std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
  ASSERT_TRUE(display);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string stop;     // gdb's way to the moment
    std::string reached;  // what gdb says there
  };
  // The first look for the window's events comes after the window is open, whose start waits
  // on a condition too.
  const std::string sleeps =
      "break WindowThread::waitForEvents\n"
      "run\n"
      "delete\n"
      "break pthread_cond_wait thread 1\n"
      "continue\n";
  for (const Case& c :
       {Case{"window", {"--scale=1"}, sleeps, "hit Breakpoint 2"},  // 2.N where it is wrapped
        Case{"headless", {"--video=none"}, "break HeadlessHost::idle\nrun\n", "Breakpoint 1,"}}) {
    TempDir dir;
    harness::writeCourseware(dir);
    // As a signal from outside does, it comes to the process, not to one of its threads.
    dir.write("script.gdb",
              "set breakpoint pending off\nset pagination off\n"
              "handle SIGTERM nostop noprint pass\n" +
                  c.stop + "call (int)kill((int)getpid(), 15)\ndelete\ncontinue\n");
    std::vector<std::string> argv = {"gdb",        "-batch",     "-nx",
                                     "-x",         "script.gdb", "--args",
                                     TUPIX_BINARY, "--dump=d",   "--trace=t.txt"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Process gdb(dir.path(), argv, environment(*display));
    std::optional<int> status = gdb.waitFor(kPatience);
    std::string output = readFile(dir.path() / ".stdout") + readFile(dir.path() / ".stderr");
    if (output.find("not defined") != std::string::npos)
      GTEST_SKIP() << "the program is built without its symbols: " << output;
    ASSERT_EQ(status, std::optional<int>(0)) << c.name << ": " << output;
    EXPECT_NE(output.find(c.reached), std::string::npos) << c.name << ": " << output;
    EXPECT_NE(output.find("exited normally"), std::string::npos) << c.name << ": " << output;
    std::vector<std::string> events = eventsOf(dir.path() / "t.txt");
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(events.back(), "exit 0") << c.name;
  }
}

TEST_F(WindowEnd, ASoundDeviceThatFailsLeavesTheRunSilentAndOnTime) {
  // The tune plays while the device fails; the menu's Exit ends the run.
  const std::string keys = "--keys=+ @1500:esc esc space space space enter";
  TempDir headless;
  harness::writeCourseware(headless, animationScript());
  ASSERT_EQ(harness::runProgram(headless.path(), {"--video=none", keys, "--trace=t.txt"}).status,
            0);
  std::unique_ptr<harness::VirtualDisplay> display = startDisplay();
  ASSERT_TRUE(display);
  TempDir dir;
  harness::writeCourseware(dir, animationScript());
  std::vector<std::string> environment = this->environment(*display);
  // Every write of the sound fails: SDL reports the device gone.
  environment.push_back("SDL_AUDIODRIVER=disk");
  environment.push_back("SDL_DISKAUDIOFILE=/dev/full");
  Process program(dir.path(), {TUPIX_BINARY, "--scale=1", keys, "--trace=t.txt"}, environment);
  ASSERT_EQ(program.waitFor(kPatience), std::optional<int>(0)) << readFile(dir.path() / ".stderr");
  EXPECT_EQ(eventsOf(dir.path() / "t.txt"), eventsOf(headless.path() / "t.txt"));
  EXPECT_EQ(readFile(dir.path() / ".stderr"),
            "tupix: the sound device went away; going on without sound\n");
}

}  // namespace
}  // namespace tupix
