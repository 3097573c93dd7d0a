#pragma once

#include <cstddef>

namespace tupix {

// Printing a text at `column` (from 1) of a `width`-column screen ends the current line first
// when the text does not fit in the rest of it; at column 1 it never does, however long.
constexpr bool printStartsNewLine(int column, int width, std::size_t length) {
  return column != 1 && length > static_cast<std::size_t>(width - (column - 1));
}

}  // namespace tupix
