#include "flow/viewer.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "flow/line_value.h"
#include "flow/menu.h"
#include "flow/paging.h"
#include "flow/scenes.h"
#include "flow/startup.h"
#include "services/fatal_error.h"

namespace tupix {

namespace {

constexpr int kTextColumns = 40;
constexpr std::string_view kEsc = "\x1b";

constexpr std::array<std::string_view, 4> kDirections = {"DIRECTIONS", "Press  +  to advance page",
                                                         "Press  -  for previous page",
                                                         "Press Esc to return to menu"};

// The line at scriptPos; nothing once a run has gone past the end of the table.
const std::string* currentLine(const Courseware& cw) {
  return cw.readScriptEntry(cw.scriptPos);
}

void closeScript(Courseware& cw) {
  cw.machine.dos.close(cw.scriptFile);
  cw.scriptFile = -1;
}

// A script line that ends the program: the report names the entry being read, for the host.
[[noreturn]] void lineFault(const Courseware& cw, const LineFault& fault) {
  ProgramEnd end = fatalEnd(fault.error, fault.where, "DATA");
  end.scriptEntry = cw.scriptPos;
  throw end;
}

void printBlankRows(Courseware& cw) {
  const std::string blanks(kTextColumns, ' ');
  for (int row = 0; row < kTextAreaRows; ++row) cw.screen.print(blanks);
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
    if (std::optional<int> paged = paging::pageByAnimationKey(cw.scriptPos, cw.animationKey))
      cw.scriptPos = static_cast<std::int16_t>(*paged);
    else
      waitForPageKey(cw);
    cw.pageKey.clear();
    cw.screen.setScreen(1);
    cw.screen.clearScreen();
    showScriptText(cw);
    cw.music.play("P64");
    dispatchCode(cw);
    ++cw.scriptPos;  // past the code line
    showScriptText(cw);
    if (paging::endsIntroduction(cw.scriptPos)) endIntroduction(cw);
  }
}

void waitForPageKey(Courseware& cw) {
  for (;;) {
    cw.keyboard.flushKeys();
    std::string key;
    while ((key = cw.keyboard.pollKey()).empty()) {
    }
    cw.pageKey = key;
    if (key == "-") {
      std::optional<int> target = paging::backTarget(cw.scriptPos);
      if (!target) continue;
      cw.scriptPos = static_cast<std::int16_t>(*target);
    }
    if (key == kEsc) {
      closeScript(cw);
      runMenu(cw);
    }
    if (key == "-" || key == "+") return;
  }
}

void showScriptText(Courseware& cw) {
  if (cw.pageKey == kTextShownMarker) {
    cw.pageKey.clear();
    return;
  }
  cw.screen.locate(kTextAreaTop, 1, 0);
  // A run that reaches the end of the table stops there, as at a code line.
  while (const std::string* line = currentLine(cw)) {
    std::optional<double> value = readLineValue(*line);
    if (!value) lineFault(cw, LineFault{ErrorCode::Overflow, at::lineValue});
    switch (lineKind(*value)) {
      case LineKind::Text:
        cw.screen.print(*line);
        break;
      case LineKind::Clear:
        clearTextArea(cw);
        cw.screen.locate(kTextAreaTop, 1, 0);
        break;
      case LineKind::Code:
        return;
    }
    ++cw.scriptPos;
  }
}

void clearTextArea(Courseware& cw) {
  cw.screen.locate(kTextAreaTop, 1);
  printBlankRows(cw);
}

void dispatchCode(Courseware& cw) {
  const std::string* line = currentLine(cw);
  if (!line) return;
  LineReading reading = readLine(*line);
  if (reading.fault) lineFault(cw, *reading.fault);
  const Scene* scene = sceneFor(reading.code);
  if (!scene) return;
  switch (scene->kind) {
    case SceneKind::End:
      endIntroduction(cw);
    case SceneKind::SkipLine:
      // The line after the code line is passed over as well.
      cw.screen.locate(kTextAreaTop, 1, 0);
      printBlankRows(cw);
      ++cw.scriptPos;
      break;
    default:
      showScene(cw, *scene);
      break;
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
