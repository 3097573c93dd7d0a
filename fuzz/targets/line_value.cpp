// A script line's value (decimal, with exponent, &H, &O and the type marks), how the viewer
// classes the line, and its code, for any bytes.
#include "flow/line_value.h"

#include <cmath>

#include "fuzz_support.h"
#include "machine/program_end.h"

using namespace tupix;

// Puts one line through readLineValue, lineValue and readLine and checks each result against the
// others. A line without a value must fail in the first two alike and ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 255));
  std::optional<double> value = readLineValue(line);
  double viewed = 0;
  try {
    viewed = lineValue(line);
  } catch (const ProgramEnd& end) {
    fuzz::require(!value && end.kind == ProgramEnd::Kind::Fatal && end.status == 6,
                  "lineValue ends with Overflow exactly where readLineValue finds none");
    return 0;
  }
  // NaN never equals itself, so two NaNs count as agreement here; the next check then refuses
  // them.
  fuzz::require(value && (*value == viewed || (std::isnan(*value) && std::isnan(viewed))),
                "lineValue gives readLineValue's number");
  fuzz::require(std::isfinite(viewed) && std::fabs(viewed) <= 0x1p127,
                "a value lies within the platform's double precision");
  LineReading reading = readLine(line);
  fuzz::require(reading.kind == lineKind(viewed), "the reading classes the line by its value");
  if (reading.kind != LineKind::Code) return 0;
  // The limit applies after rounding: 32767.4 rounds to 32767 and may not be an Overflow, while
  // 32767.5 rounds to 32768 and may. In the other branch a half may round either way, as 2 and 3
  // both lie within 0.5 of 2.5.
  if (reading.fault && reading.fault->error == ErrorCode::Overflow)
    fuzz::require(std::fabs(std::round(viewed)) > 32767,
                  "only a value beyond 16 bits is an Overflow as a code");
  else
    fuzz::require(std::fabs(reading.code - viewed) <= 0.5, "the code is the value rounded");
  return 0;
}
