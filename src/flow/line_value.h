#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/fatal_error.h"

namespace tupix {

// The number a script line starts with, 0 when it starts with none. Nothing when the number
// lies beyond the range of the platform's double precision (or of 16 bits, for &H and &O).
std::optional<double> readLineValue(std::string_view line);

// readLineValue, with an out-of-range number ending the program with "Overflow".
double lineValue(std::string_view line);

enum class LineKind { Text, Clear, Code };
// Exactly 0: text; exactly 9: clear; anything else: code.
LineKind lineKind(double value);

// What stops the program when the viewer reads a line.
struct LineFault {
  ErrorCode error;
  Location where;
};

// A script line as the viewer takes it, with the fault reading it would end the program with.
struct LineReading {
  LineKind kind = LineKind::Text;
  int code = 0;  // a code line's code: its value rounded, halves away from zero
  // Overflow when its number is out of range (a code line, then), Overflow beyond 16 bits,
  // Illegal function call for a code outside 0-255.
  std::optional<LineFault> fault;
};

LineReading readLine(std::string_view line);

}  // namespace tupix
