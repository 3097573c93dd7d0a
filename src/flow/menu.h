#pragma once

#include <string_view>

#include "flow/courseware.h"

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
// Ends this program and starts the module program of that name in its place.
[[noreturn]] void handOver(Courseware& cw, std::string_view moduleName);

}  // namespace tupix
