#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/synth.h"
#include "host/wav.h"
#include "machine/cga.h"
#include "machine/types.h"

namespace tupix {

// What a run leaves for whoever watches it: the trace file, the screen dumps and the sound.
class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // False, with a reason, when the file or folder cannot be made.
  bool openTrace(const std::filesystem::path& path, std::string& error);
  bool setDumpFolder(const std::filesystem::path& folder, std::string& error);
  bool openSound(const std::filesystem::path& path, std::string& error);

  void trace(Tick tick, std::string_view event);
  // Writes NNNN.png and NNNN.txt and traces "dump N"; nothing without a dump folder.
  void dump(Tick tick, const Cga& cga);
  // The speaker changes (see Host::speaker); the sound before it is written out.
  void speaker(Tick tick, std::uint32_t divisor);
  // The run is over at `end`: the sound up to there is written and the file completed.
  bool endSound(Tick end, std::string& error);
  void close();

  int dumpCount() const { return dumps_; }

 private:
  void renderSound(std::uint64_t samples);

  std::FILE* trace_ = nullptr;
  std::optional<std::filesystem::path> dumpFolder_;
  int dumps_ = 0;
  WavWriter wav_;
  std::optional<Synth> synth_;  // made with the sound file: its tables take a while to build
};

}  // namespace tupix
