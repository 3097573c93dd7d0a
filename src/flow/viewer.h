#pragma once

#include <string_view>

#include "flow/courseware.h"

namespace tupix {

// The rows the script's text is shown in: 16-23.
inline constexpr int kTextAreaTop = 16;
inline constexpr int kTextAreaRows = 8;

// Left in pageKey by a scene that has shown the next run of text itself.
inline constexpr std::string_view kTextShownMarker = "XXX";

// The introduction: the directions screen, then one pass of the page loop per page. Ends in
// the menu (Esc) or in the hand-over to the practice lab; never returns.
[[noreturn]] void runIntroduction(Courseware& cw);

// Waits for "+" or "-" (pending keys discarded first) and moves scriptPos back for "-". Esc
// closes the script and enters the menu.
void waitForPageKey(Courseware& cw);

// Prints the text lines from scriptPos in the text area, back to back, up to the next code
// line, where scriptPos is left. Clear lines blank the area; kTextShownMarker in pageKey means
// the run was shown already.
void showScriptText(Courseware& cw);

// Blanks rows 16-23; the cursor ends at row 24, column 1.
void clearTextArea(Courseware& cw);

// Carries out the line code of the code line at scriptPos.
void dispatchCode(Courseware& cw);

// Closes the script, shows "Please wait..." and hands over to the practice lab.
[[noreturn]] void endIntroduction(Courseware& cw);

}  // namespace tupix
