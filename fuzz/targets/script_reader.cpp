// The script reader: a script file split into lines as DOS text input does, read in pieces of
// fuzzed sizes with a read error injected at a fuzzed point, then every line's value as the
// viewer takes it.
#include <cmath>

#include "flow/line_value.h"
#include "flow/script.h"
#include "fuzz_support.h"

using namespace tupix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  // How the disk hands the file out: at most this many bytes a read (0: as much as asked),
  // and a failure of this kind after this many reads (0: none).
  const std::size_t piece = input.byte() % 131;
  const int failAfter = input.byte() % 16;
  const DosError failure = input.byte() % 2 ? DosError::NotReady : DosError::MediaError;
  const std::string_view file = input.rest();

  std::size_t at = 0;
  int reads = 0;
  ScriptReader reader([&](char* buffer, std::size_t wanted, DosError& error) -> std::size_t {
    fuzz::require(wanted > 0 && wanted <= kRecordBytes, "reads at most a record");
    if (failAfter != 0 && ++reads > failAfter) {
      error = failure;
      return 0;
    }
    std::size_t n = std::min({wanted, file.size() - at, piece == 0 ? wanted : piece});
    std::copy_n(file.data() + at, n, buffer);
    at += n;
    error = DosError::None;
    return n;
  });
  ScriptTable table;
  std::optional<ErrorCode> error = readScript(reader, table);
  fuzz::require(table[0].empty(), "entry 0 stays empty");

  bool sawEnd = false;
  for (const std::string& line : table) {
    fuzz::require(line.size() <= ScriptReader::kEntryLength, "an entry holds at most 255 bytes");
    fuzz::require(line.find('\0') == std::string::npos, "bytes 0 vanish");
    fuzz::require(line.find('\x1a') == std::string::npos, "byte 26 ends the file");
    if (sawEnd) fuzz::require(line.empty(), "nothing is stored after the \"*\" line");
    if (line == "*") sawEnd = true;
    // What the viewer does with the line: its value, and the code of a code line.
    std::optional<double> value = readLineValue(line);
    if (!value) continue;
    fuzz::require(std::isfinite(*value), "a line's value is a number");
    if (lineKind(*value) != LineKind::Code) continue;
    LineReading reading = readLine(line);
    const double rounded = std::round(*value);
    fuzz::require((reading.fault && reading.fault->error == ErrorCode::Overflow) ==
                      (rounded < -32768 || rounded > 32767),
                  "a code is an Overflow exactly when it lies beyond 16 bits");
  }
  fuzz::require(sawEnd == !error, "the \"*\" line and success go together");
  return 0;
}
