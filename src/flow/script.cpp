/*
 * Reads the script file record by record, splits it into lines and stores them for the viewer.
 * loadScript opens the file and supplies the byte source, readScript asks ScriptReader for one
 * line after another, and next() gets each byte through peek(). The reader remembers an end or an
 * error, so peek() keeps returning nothing afterwards.
 */
#include "flow/script.h"

namespace tupix {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kEndMarker = "*";
constexpr std::string_view kScriptFile = "DATA";

}  // namespace

std::optional<char> ScriptReader::peek() {
  for (;;) {
    if (ended_ || error_ != DosError::None) return std::nullopt;
    if (at_ == size_) {
      at_ = 0;
      size_ = source_(record_.data(), record_.size(), error_);
      if (error_ != DosError::None) return std::nullopt;
      if (size_ == 0) {
        ended_ = true;
        return std::nullopt;
      }
      // Goes round again so that the first byte of the new record passes the same tests.
      continue;
    }
    char c = record_[at_];
    if (c == kEndOfFile) {
      ended_ = true;
      return std::nullopt;
    }
    if (c != '\0') return c;
    take();
  }
}

ScriptReader::Status ScriptReader::next(std::string& line) {
  line.clear();
  // Looking ahead tells the end of the file from an empty line: a lone carriage return still
  // counts as a line.
  bool any = peek().has_value();
  if (error_ != DosError::None) return Status::Failed;
  if (!any) return Status::End;
  // A 300-character line fills one entry with 255 characters and the next with 45.
  while (line.size() < kEntryLength) {
    std::optional<char> c = peek();
    if (!c) break;
    take();
    if (*c == kCarriageReturn) {
      if (peek() == kLineFeed) take();
      break;
    }
    line += *c;
    // A carriage return right after a line feed stays in the line with it.
    if (*c == kLineFeed && line.size() < kEntryLength && peek() == kCarriageReturn) {
      take();
      line += kCarriageReturn;
    }
  }
  // A read error in mid-line fails the whole call, so readScript does not store the partial line.
  return error_ != DosError::None ? Status::Failed : Status::Line;
}

std::optional<ErrorCode> readScript(ScriptReader& reader, ScriptTable& lines) {
  std::string line;
  // Numbering starts at 1, so entry 0 is left untouched.
  for (std::size_t n = 1;; ++n) {
    switch (reader.next(line)) {
      case ScriptReader::Status::End:
        return ErrorCode::InputPastEnd;
      case ScriptReader::Status::Failed:
        return diskErrorCode(reader.error(), ErrorCode::FileNotFound);
      case ScriptReader::Status::Line:
        break;
    }
    // The table ends at entry 500: a longer script stops here rather than run past it.
    if (n >= lines.size()) return ErrorCode::SubscriptOutOfRange;
    lines[n] = line;
    if (line == kEndMarker) return std::nullopt;
  }
}

void loadScript(Courseware& cw) {
  Dos& dos = cw.machine.dos;
  Dos::Opened file = dos.open(kScriptFile);
  if (file.error != DosError::None)
    fatalError(diskErrorCode(file.error, ErrorCode::FileNotFound), at::openScript, kScriptFile);
  // Kept in Courseware because the viewer closes the file when the introduction is left.
  cw.scriptFile = file.handle;
  ScriptReader reader(
      [&dos, handle = file.handle](char* buffer, std::size_t size, DosError& error) {
        return dos.read(handle, buffer, size, error);
      });
  std::optional<ErrorCode> error = readScript(reader, cw.scriptLines);
  if (!error) return;
  fatalError(*error,
             *error == ErrorCode::SubscriptOutOfRange ? at::storeScriptLine : at::readScript,
             kScriptFile);
}

}  // namespace tupix
