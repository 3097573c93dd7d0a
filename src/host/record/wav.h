#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/record/output_file.h"

namespace tupix {

// A 16-bit mono PCM WAV file written as the samples come; the sizes in its header are filled in
// when it is closed. It is an OutputFile: complete at its path, or not there at all.
class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with a reason, when the file cannot be made.
  bool open(const std::filesystem::path& path, int sampleRate, std::string& error);
  bool isOpen() const { return file_.isOpen(); }
  // Samples beyond what a WAV file can hold (4 GiB) are dropped. False, with the reason in
  // `error`, when they could not be written: the file is dropped then.
  bool write(const std::int16_t* samples, std::size_t count, std::string& error);
  // Completes the file. False, with a reason, when anything could not be written.
  bool close(std::string& error);
  // Drops the file unfinished.
  void abandon() { file_.abandon(); }

 private:
  OutputFile file_;
  int sampleRate_ = 0;
  std::uint64_t samples_ = 0;
};

}  // namespace tupix
