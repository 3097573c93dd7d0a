#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tupix {

// A 16-bit mono PCM WAV file written as the samples come; the sizes in its header are filled in
// when it is closed.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with a reason, when the file cannot be made.
  bool open(const std::filesystem::path& path, int sampleRate, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // Samples beyond what a WAV file can hold (4 GiB) are dropped.
  void write(const std::int16_t* samples, std::size_t count);
  // False, with a reason, when anything could not be written.
  bool close(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  int sampleRate_ = 0;
  std::uint64_t samples_ = 0;
  bool failed_ = false;
};

}  // namespace tupix
