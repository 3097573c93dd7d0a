#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tupix {

// A file that a run leaves for whoever reads it afterwards (trace, dump, sound, picture). Where
// the path names a regular file, or nothing yet, it is written under a temporary name beside it
// and renamed onto the path once complete: the path never holds a half-written or empty file in
// place of a complete one. A device or a pipe (/dev/stdout, a FIFO) is written straight. Every
// write is checked; after the first failure nothing more is written and the file is dropped,
// together with any earlier file at the path, which would pass for this run's.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False, with "cannot write PATH: reason", when the file cannot be made.
  bool open(const std::filesystem::path& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // False once anything could not be written; error() then says why, and the file is dropped.
  bool write(const void* data, std::size_t size);
  // Writes over bytes written before (a header whose sizes are known at the end).
  bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
  // Completes the file: everything flushed, closed, and put in its place. False, with the
  // reason, when that fails; nothing is left at the path then.
  bool commit(std::string& error);
  // Drops the file unfinished: nothing is left at the path.
  void abandon();

  const std::string& error() const { return error_; }

 private:
  bool fail(int error);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;       // as given, for messages
  std::filesystem::path target_;     // where the complete file goes
  std::filesystem::path temporary_;  // empty when written straight
  std::string error_;
};

// Writes `size` bytes as the whole file `path` through an OutputFile. False, with the reason.
bool writeWholeFile(const std::filesystem::path& path, const void* data, std::size_t size,
                    std::string& error);

}  // namespace tupix
