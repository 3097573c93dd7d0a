#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "flow/courseware.h"
#include "host/headless/headless_host.h"
#include "host/recorder.h"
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

// A headless host that keeps its trace in memory.
class TracingHost : public HeadlessHost {
 public:
  TracingHost(std::vector<KeyToken> keys, Tick idleLimit, Recorder& recorder)
      : HeadlessHost(std::move(keys), idleLimit, recorder) {}
  void trace(Tick tick, std::string_view event) override;
  void warn(std::string_view text) override { warnings.emplace_back(text); }
  void speaker(Tick tick, std::uint32_t divisor) override;

  std::vector<std::string> lines;  // "TICK EVENT"
  struct SpeakerChange {
    Tick tick;
    std::uint32_t divisor;  // 0: off
    friend bool operator==(const SpeakerChange&, const SpeakerChange&) = default;
  };
  std::vector<SpeakerChange> speakerChanges;
  std::vector<std::string> warnings;
};

// One whole program run on a headless host in a folder, inspected afterwards.
class ProgramRun {
 public:
  explicit ProgramRun(std::string_view keys = "", std::filesystem::path folder = ".",
                      Tick idleLimit = 20000);

  // Runs the courseware to its end.
  ProgramEnd run();

  // Row r (1-25) of the visual page as code page 437 bytes.
  std::string row(int r) const;
  std::uint8_t attribute(int r, int c) const;
  // Trace events without their ticks.
  std::vector<std::string> events() const;
  bool traced(std::string_view event) const;

  Recorder recorder;
  TracingHost host;
  Machine machine;
  Courseware cw;
};

std::vector<KeyToken> keys(std::string_view list);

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
