#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tupix {

// Appends the UTF-8 form of a code page 437 character (codes 1-31 and 127 as their symbols,
// code 0 as a blank).
void appendCp437AsUtf8(std::string& out, std::uint8_t code);

// The code of a typed character: printable ASCII as itself, other characters by their place
// in codes 128-255; nullopt when code page 437 has no such character.
std::optional<std::uint8_t> cp437ForTyped(char32_t character);

}  // namespace tupix
