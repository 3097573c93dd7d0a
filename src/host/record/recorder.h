#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/record/output_file.h"
#include "host/record/wav.h"
#include "host/sound/synth.h"
#include "machine/cga.h"
#include "machine/types.h"

namespace tupix {

// What a run leaves for whoever watches it: the trace file, the screen dumps, the screens'
// text and the sound.
// Every write is checked. The first failure of an output is told in one line (naming the file
// and the cause); the run goes on without that output, and failed() says so at the end.
class Recorder {
 public:
  using Warn = std::function<void(std::string_view)>;
  // `warn` tells the person running the program; by default a line on standard error.
  explicit Recorder(Warn warn = {});
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // False, with a reason, when the file or folder cannot be made.
  bool openTrace(const std::filesystem::path& path, std::string& error);
  bool setDumpFolder(const std::filesystem::path& folder, std::string& error);
  bool openText(const std::filesystem::path& path, std::string& error);
  bool openSound(const std::filesystem::path& path, std::string& error);

  void trace(Tick tick, std::string_view event);
  // When the screen is recorded: the program waits with something new on it, or has ended.
  enum class Moment { Wait, End };
  // The screen as it is at `moment`: the dump NNNN.png and NNNN.txt (traced "dump N"), and the
  // screen's block in the text file; each only when asked for.
  void screen(Tick tick, const Cga& cga, Moment moment);
  // The speaker changes (see Host::speaker); the sound before it is written out.
  void speaker(Tick tick, std::uint32_t divisor);
  // The run is over at `end`: the sound up to there is written and the file completed.
  void endSound(Tick end);
  // Completes every output.
  void close();
  // Drops every output unfinished, leaving nothing at their paths: a run that never started.
  void abandon();

  // An output asked for could not be written completely.
  bool failed() const { return failed_; }
  int dumpCount() const { return dumps_; }

 private:
  void dump(Tick tick, const Cga& cga);
  void writeText(Tick tick, const Cga& cga, Moment moment);
  void renderSound(std::uint64_t samples);
  void report(const std::string& error);
  bool writeDumpFile(const std::filesystem::path& path, const void* data, std::size_t size);

  Warn warn_;
  bool failed_ = false;
  OutputFile trace_;
  std::optional<std::filesystem::path> dumpFolder_;
  int dumps_ = 0;
  OutputFile text_;
  int screens_ = 0;  // recorded, dumped or not
  WavWriter wav_;
  std::optional<Synth> synth_;  // made with the sound file: its tables take a while to build
};

}  // namespace tupix
