#pragma once

// What the fuzz targets share: reading parameters off the front of an input, a scratch folder
// of the process's own, and the check that stops a run on a broken promise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tupix::fuzz {

// Parameters taken one at a time from the front of the input; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : text_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() {
    if (at_ >= text_.size()) return 0;
    return static_cast<std::uint8_t>(text_[at_++]);
  }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  // Up to `size` bytes.
  std::string_view take(std::size_t size) {
    std::string_view part = text_.substr(std::min(at_, text_.size()), size);
    at_ += part.size();
    return part;
  }
  // Everything not taken yet.
  std::string_view rest() { return take(text_.size()); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A folder for this process's files, made on first use (in memory where the system has it).
const std::filesystem::path& scratchFolder();

// Writes a whole file; aborts when it cannot (the fuzzing itself is broken then).
void writeFile(const std::filesystem::path& path, std::string_view content);

// A promise the code under test broke: says which and aborts, which the fuzzer takes as a
// finding.
[[noreturn]] void broken(const char* what, const std::string& detail = {});
inline void require(bool holds, const char* what, const std::string& detail = {}) {
  if (!holds) broken(what, detail);
}

}  // namespace tupix::fuzz
