#pragma once

#include <array>
#include <cstdint>

namespace tupix {

// GUARD.COM (source: guard.asm beside this file): the resident DOS program that turns a start
// of TUPIX.EXE inside a DOS session into the mark file below and the end of the session.
extern const std::array<std::uint8_t, 187> kGuardProgram;

// The mark, as the session's private drive Y: holds it.
inline constexpr const char* kHandBackMark = "TUPIX.RUN";

}  // namespace tupix
