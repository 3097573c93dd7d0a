#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tupix {

// The number a script line starts with, 0 when it starts with none. Nothing when the number
// lies beyond the range of the platform's double precision (or of 16 bits, for &H and &O).
std::optional<double> readLineValue(std::string_view line);

// readLineValue, with an out-of-range number ending the program with "Overflow".
double lineValue(std::string_view line);

// The value rounded to a whole number, halves away from zero; "Overflow" outside 16 bits.
std::int16_t lineCode(double value);

enum class LineKind { Text, Clear, Code };
// Exactly 0: text; exactly 9: clear; anything else: code.
LineKind lineKind(double value);

}  // namespace tupix
