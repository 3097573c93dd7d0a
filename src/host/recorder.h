#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cga.h"
#include "machine/types.h"

namespace tupix {

// What a run leaves for whoever watches it: the trace file and the screen dumps.
class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // False, with a reason, when the file or folder cannot be made.
  bool openTrace(const std::filesystem::path& path, std::string& error);
  bool setDumpFolder(const std::filesystem::path& folder, std::string& error);

  void trace(Tick tick, std::string_view event);
  // Writes NNNN.png and NNNN.txt and traces "dump N"; nothing without a dump folder.
  void dump(Tick tick, const Cga& cga);
  void close();

  int dumpCount() const { return dumps_; }

 private:
  std::FILE* trace_ = nullptr;
  std::optional<std::filesystem::path> dumpFolder_;
  int dumps_ = 0;
};

}  // namespace tupix
