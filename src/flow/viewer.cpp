#include "flow/viewer.h"

#include <array>
#include <string>
#include <string_view>

#include "flow/line_value.h"
#include "flow/menu.h"
#include "flow/scenes.h"
#include "flow/startup.h"
#include "services/fatal_error.h"

namespace tupix {

namespace {

// Positions in the script the paging relies on.
constexpr int kBackToStart = 8;         // "-" at or below: the first page again
constexpr int kNoBackPaging = 11;       // "-" here is ignored
constexpr int kPagesBack = 19;          // "-" at or above goes back this many lines
constexpr int kAfterAnimation = 47;     // the page after the animated scene
constexpr int kEndOfIntroduction = 64;  // a page that reaches this ends the introduction

constexpr int kTextTop = 16;
constexpr int kTextRows = 8;
constexpr int kTextColumns = 40;

constexpr std::string_view kShownMarker = "XXX";
constexpr std::string_view kEsc = "\x1b";

constexpr std::array<std::string_view, 4> kDirections = {"DIRECTIONS", "Press  +  to advance page",
                                                         "Press  -  for previous page",
                                                         "Press Esc to return to menu"};

using Scene = void (*)(Courseware&);
constexpr std::array<Scene, 6> kScenes = {showSpaceScene, showCartSceneA,    showCartSceneB,
                                          showThim2Scene, showAnimatedScene, showElementCube};

// The line at scriptPos; nothing once a run has gone past the end of the table.
const std::string* currentLine(const Courseware& cw) {
  if (cw.scriptPos < 0 || cw.scriptPos >= Courseware::kScriptEntries) return nullptr;
  return &cw.scriptLines[static_cast<std::size_t>(cw.scriptPos)];
}

void closeScript(Courseware& cw) {
  cw.machine.dos.close(cw.scriptFile);
  cw.scriptFile = -1;
}

void printBlankRows(Courseware& cw) {
  const std::string blanks(kTextColumns, ' ');
  for (int row = 0; row < kTextRows; ++row) cw.screen.print(blanks);
}

void showDirections(Courseware& cw) {
  TextScreen& screen = cw.screen;
  screen.clearScreen();
  screen.setScreen(0);
  screen.setWidth(40);
  screen.setColors(7, 0);
  screen.clearScreen();
  fillCaptionTable(cw, kDirections);
  drawDoubleFrame(cw, 4, 36);
  for (int i = 0; i < 4; ++i) {
    screen.locate(9 + 2 * i, cw.captionTable[i].column);
    screen.print(cw.captionTable[i].text);
  }
  screen.locate({}, {}, 0);
}

}  // namespace

void runIntroduction(Courseware& cw) {
  showDirections(cw);
  for (;;) {
    // On the page after the animated scene, the key that stopped the animation pages on.
    bool pagedByAnimation =
        cw.scriptPos == kAfterAnimation && (cw.animationKey == "+" || cw.animationKey == "-");
    if (!pagedByAnimation) {
      waitForPageKey(cw);
    } else if (cw.animationKey == "-") {
      cw.scriptPos = kAfterAnimation - kPagesBack;
    }
    cw.pageKey.clear();
    cw.screen.setScreen(1);
    cw.screen.clearScreen();
    showScriptText(cw);
    cw.music.play("P64");
    dispatchCode(cw);
    ++cw.scriptPos;  // past the code line
    showScriptText(cw);
    if (cw.scriptPos >= kEndOfIntroduction) endIntroduction(cw);
  }
}

void waitForPageKey(Courseware& cw) {
  for (;;) {
    cw.keyboard.flushKeys();
    std::string key;
    while ((key = cw.keyboard.pollKey()).empty()) {
    }
    cw.pageKey = key;
    if (key == "-" && cw.scriptPos == kNoBackPaging) continue;
    if (key == "-" && cw.scriptPos >= kPagesBack) cw.scriptPos -= kPagesBack;
    if (key == "-" && cw.scriptPos <= kBackToStart) cw.scriptPos = 0;
    if (key == kEsc) {
      closeScript(cw);
      runMenu(cw);
    }
    if (key == "-" || key == "+") return;
  }
}

void showScriptText(Courseware& cw) {
  if (cw.pageKey == kShownMarker) {
    cw.pageKey.clear();
    return;
  }
  cw.screen.locate(kTextTop, 1, 0);
  // A run that reaches the end of the table stops there, as at a code line.
  while (const std::string* line = currentLine(cw)) {
    switch (lineKind(lineValue(*line))) {
      case LineKind::Text:
        cw.screen.print(*line);
        break;
      case LineKind::Clear:
        clearTextArea(cw);
        cw.screen.locate(kTextTop, 1, 0);
        break;
      case LineKind::Code:
        return;
    }
    ++cw.scriptPos;
  }
}

void clearTextArea(Courseware& cw) {
  cw.screen.locate(kTextTop, 1);
  printBlankRows(cw);
}

void dispatchCode(Courseware& cw) {
  const std::string* line = currentLine(cw);
  if (!line) return;
  int code = lineCode(lineValue(*line));
  if (code < 0 || code > 255) fatalError(ErrorCode::IllegalFunctionCall, at::dispatchCode);
  if (code >= 1 && code <= static_cast<int>(kScenes.size())) {
    kScenes[static_cast<std::size_t>(code - 1)](cw);
  } else if (code == 7) {
    endIntroduction(cw);
  } else if (code == 8 || code == 9) {
    // The line after the code line is passed over as well.
    cw.screen.locate(kTextTop, 1, 0);
    printBlankRows(cw);
    ++cw.scriptPos;
  }
}

void endIntroduction(Courseware& cw) {
  closeScript(cw);
  cw.screen.setWidth(40);
  cw.screen.clearScreen();
  showPleaseWait(cw);
  handOver(cw, "numo");
}

}  // namespace tupix
