#pragma once

#include <cstdint>
#include <string>

namespace tupix {

// Appends the UTF-8 form of a code page 437 character (codes 1-31 and 127 as their symbols,
// code 0 as a blank).
void appendCp437AsUtf8(std::string& out, std::uint8_t code);

}  // namespace tupix
