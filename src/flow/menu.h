#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "flow/courseware.h"
#include "machine/dos.h"
#include "services/fatal_error.h"

namespace tupix {

// 20 - length / 2, rounded with halves away from zero: the column that centres a caption.
int captionColumn(std::string_view caption);

// A double-line frame from row 5 to row 19 with its corners in columns left and right. The
// cursor argument goes to the first locate.
void drawDoubleFrame(Courseware& cw, int left, int right, Arg cursorVisible = {});

// Fills CaptionTable with these captions, each with its column.
void fillCaptionTable(Courseware& cw, const std::array<std::string_view, 4>& captions);

[[noreturn]] void runMenu(Courseware& cw);
[[noreturn]] void exitProgram(Courseware& cw);
// The modules of the menu's first three choices; the hand-over starts NAME.EXE.
inline constexpr std::array<std::string_view, 3> kModuleNames = {"TUPIX", "NUMO", "RIV"};

// A DOS program may take all conventional memory but what this program occupies.
inline constexpr std::uint32_t kModuleMemory = (640 - 64) * 1024;

// What the hand-over makes of a DOS program before anything starts it: nothing when it may
// start, "Out of memory" when it asks for more than kModuleMemory; a file shorter than its
// header says is `truncated`, which DOS's loader answers with "Error in EXE file".
std::optional<ErrorCode> moduleMemoryError(const ProgramFile& program);

// Ends this program and starts the module program of that name in its place.
[[noreturn]] void handOver(Courseware& cw, std::string_view moduleName);

}  // namespace tupix
