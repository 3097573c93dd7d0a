#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow/courseware.h"
#include "host/headless/headless_host.h"
#include "host/record/recorder.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace tupix::harness {

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file into the folder; `mode` as for chmod.
  std::filesystem::path write(std::string_view name, std::string_view content,
                              int mode = 0644) const;

 private:
  std::filesystem::path path_;
};

// `text` padded (or cut) with `fill` to `width` characters.
std::string padded(std::string_view text, std::size_t width = 40, char fill = ' ');

// Trace lines ("TICK EVENT") without their ticks; those of a trace file.
std::vector<std::string> eventsOf(const std::vector<std::string>& traceLines);
std::vector<std::string> eventsOf(const std::filesystem::path& trace);

// One page of the adapter as the tests read it; rows and columns count from 1.
struct ScreenView {
  const Cga& cga;
  int page;
  // Row r as code page 437 bytes.
  std::string row(int r) const;
  std::uint8_t attribute(int r, int c) const;
};

// A headless host that keeps its trace in memory.
class TracingHost : public HeadlessHost {
 public:
  // The run is in this process and starts no module: a module of this computer may be routed.
  TracingHost(std::vector<KeyToken> keys, Tick idleLimit, Recorder& recorder)
      : HeadlessHost(std::move(keys), idleLimit, recorder, ModulePolicy({}, true)) {}
  void trace(Tick tick, std::string_view event) override;
  void warn(std::string_view text) override { warnings.emplace_back(text); }
  void speaker(Tick tick, std::uint32_t divisor) override;
  // The next wait for a tone's end wakes `wakeLate` ticks after it, as a busy live host does.
  void sleepUntil(KeyboardBuffer& keys, Tick tick) override {
    HeadlessHost::sleepUntil(keys, tick + wakeLate);
    wakeLate = 0;
  }
  Tick wakeLate = 0;

  // Trace events without their ticks.
  std::vector<std::string> events() const;
  bool traced(std::string_view event) const;

  std::vector<std::string> lines;  // "TICK EVENT"
  struct SpeakerChange {
    Tick tick;
    std::uint32_t divisor;  // 0: off
    friend bool operator==(const SpeakerChange&, const SpeakerChange&) = default;
  };
  std::vector<SpeakerChange> speakerChanges;
  std::vector<std::string> warnings;
};

// The courseware on a headless host in a folder, run whole or driven piece by piece, and
// inspected afterwards.
class ProgramRun {
 public:
  explicit ProgramRun(std::string_view keys = "", std::filesystem::path folder = ".",
                      Tick idleLimit = 20000, int launchMode = 3);

  // Runs the courseware to its end.
  ProgramEnd run();

  // The page on view.
  ScreenView shown() const { return {machine.cga, machine.cga.visualPage()}; }
  std::string row(int r) const { return shown().row(r); }
  std::uint8_t attribute(int r, int c) const { return shown().attribute(r, c); }
  std::vector<std::string> events() const { return host.events(); }
  bool traced(std::string_view event) const { return host.traced(event); }

  Recorder recorder;
  TracingHost host;
  Machine machine;
  Courseware cw;
};

// The services on a machine of their own, prepared by the platform as at launch, for tests
// that drive TextScreen and Keyboard directly instead of running the courseware. Its host has
// no keys and no idle limit: an empty poll lets no time pass and never ends the run.
class ServiceRig : public ProgramRun {
 public:
  explicit ServiceRig(int launchMode = 3, std::filesystem::path folder = ".");

  // The 40-column text screen that the courseware's start-up leaves.
  ServiceRig& fortyColumns();
  std::pair<int, int> cursor() const { return {screen.cursorRow(), screen.cursorColumn()}; }

  TextScreen& screen = cw.screen;
  Keyboard& keyboard = cw.keyboard;
};

// How an operation ended the program, or nullopt when it returned.
template <typename Operation>
std::optional<ProgramEnd> endOf(Operation&& operation) {
  try {
    operation();
  } catch (const ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

// The error number of the fatal report an operation raised; 0 when it returned.
template <typename Operation>
int fatalStatus(Operation&& operation) {
  std::optional<ProgramEnd> end = endOf(std::forward<Operation>(operation));
  if (!end) return 0;
  return end->kind == ProgramEnd::Kind::Fatal ? end->status : -1;
}

std::vector<KeyToken> keys(std::string_view list);

// The run ended during start-up with fatal error `status`: the report on the 40-column
// "Please wait..." screen and the trace's last line. `what` names the case.
void expectStartUpReport(const ProgramRun& run, const ProgramEnd& end, int status,
                         std::string_view report, std::string_view what);

// A DOS executable: its header with these fields, the file padded (or cut) to `fileBytes`.
std::string exeFile(int lastPageBytes, int pages, int relocations, int headerParagraphs,
                    int minExtraParagraphs, int relocationTable, std::size_t fileBytes);

// Makes `folder` a courseware directory: the script (by default one that has only its end
// line) and every file start-up loads.
void writeCourseware(const TempDir& folder, std::string_view script = "*\r\n");

// A script whose pages go round for ever without reading the keyboard once the keys
// "+ + - -" are typed: "-" stops the animated scene (38) and pages back from 47 to 28, from
// where the pages run on to 47 again.
std::string pagesGoingRound();

// The real program run as a process in a folder.
struct ProcessResult {
  int status = -1;     // exit status, or -1 when it did not exit normally
  std::string output;  // what it wrote on standard output
  std::string errors;  // what it wrote on standard error
};
// Runs `program` with these arguments in `folder`.
ProcessResult runProcess(const std::string& program, const std::filesystem::path& folder,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {});
// Runs the built `tupix` with these arguments in `folder`; `environment` entries ("NAME=value")
// are added to this process's environment.
ProcessResult runProgram(const std::filesystem::path& folder,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {});

std::string readFile(const std::filesystem::path& path);
std::vector<std::string> readLines(const std::filesystem::path& path);

}  // namespace tupix::harness
