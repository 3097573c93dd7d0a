#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "flow/courseware.h"
#include "machine/dos.h"
#include "services/fatal_error.h"
#include "services/records.h"

namespace tupix {

// Fills up to `size` bytes, fewer only at the end of the file; a failed read sets `error`.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size, DosError& error)>;

// Splits a script file into lines as DOS text input does: a carriage return ends a line (with
// a line feed right after it), bytes 0 vanish, byte 26 or the physical end ends the file, and
// a line longer than an entry goes on in the next entry.
class ScriptReader {
 public:
  static constexpr std::size_t kEntryLength = 255;

  explicit ScriptReader(ByteSource source) : source_(std::move(source)) {}

  enum class Status { Line, End, Failed };
  // End: nothing was left to read. Failed: see error().
  Status next(std::string& line);
  DosError error() const { return error_; }

 private:
  // The next byte that counts, or nothing at the end; refills the record as needed.
  std::optional<char> peek();
  void take() { ++at_; }

  ByteSource source_;
  std::array<char, kRecordBytes> record_{};
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  bool ended_ = false;
  DosError error_ = DosError::None;
};

using ScriptTable = std::array<std::string, Courseware::kScriptEntries>;

// Stores the lines in entries 1 onward up to and including the "*" line. The error that
// stopped it, if any; entries already stored stay.
std::optional<ErrorCode> readScript(ScriptReader& reader, ScriptTable& lines);

// Reads "DATA" into scriptLines and leaves the file open in scriptFile. Failures are fatal.
void loadScript(Courseware& cw);

}  // namespace tupix
