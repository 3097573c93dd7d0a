#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tupix {

// Why a file service failed, in the terms DOS reports.
enum class DosError { None, NotFound, NotReady, MediaError };

// A DOS file name as the loader reads it: optional drive, up to 8 + 3 characters, upper case.
struct DosName {
  enum class Problem { None, Empty, Wildcard, NoSuchDrive, Path };
  Problem problem = Problem::None;
  std::string name;       // "NUMO"
  std::string extension;  // "EXE", or empty when none was given
};
DosName parseDosName(std::string_view text);

// Whether two file names are the same to DOS, which ignores the letter case of A-Z.
bool sameDosName(std::string_view a, std::string_view b);

// What a program file holds, as far as DOS's loader is concerned.
struct ProgramFile {
  enum class Kind { DosExe, Other };
  Kind kind = Kind::Other;
  std::uint32_t loadBytes = 0;      // DosExe: the load image
  std::uint32_t minExtraBytes = 0;  // DosExe: the least memory it asks for beyond the image
  bool truncated = false;           // DosExe: the file is shorter than its header states
};
ProgramFile inspectProgram(const std::filesystem::path& path);

// The first `most` bytes of a file (fewer where it is shorter); nothing when it cannot be
// opened. Read with C's files, not streams: streams bring their locales into the page's program.
std::optional<std::vector<std::uint8_t>> readFileStart(const std::filesystem::path& path,
                                                       std::size_t most);

// The disk as DOS shows it to this program: one drive, C, whose current directory is the
// directory the program was started in. Files are opened by name, letter case ignored.
class Dos {
 public:
  explicit Dos(std::filesystem::path directory = ".");
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // The regular file of the current directory with this name, whatever its letter case on
  // disk (an exact match wins). A name with a path separator finds nothing.
  std::optional<std::filesystem::path> find(std::string_view name) const;

  // Handles of open files; every one is closed by closeAll at the end of the program.
  struct Opened {
    int handle = -1;
    DosError error = DosError::None;
  };
  Opened open(std::string_view name);
  // Reads up to size bytes; fewer only at the end of the file.
  std::size_t read(int handle, void* buffer, std::size_t size, DosError& error);
  void close(int handle);
  void closeAll();
  std::size_t openCount() const { return files_.size(); }

 private:
  std::filesystem::path directory_;
  std::map<int, std::FILE*> files_;
  int nextHandle_ = 5;  // 0-4 are DOS's standard handles
};

DosError dosErrorFromErrno(int error);

}  // namespace tupix
