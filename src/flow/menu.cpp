/*
 * Draws the four-choice menu on a 40-column text screen, cycles the choice with the space bar, and
 * on Enter either ends the program or passes control to a module program. The captions and the
 * selected index live in Courseware, and the frame and caption helpers also serve the viewer's
 * directions screen. Neither way out returns to the caller: exitProgram and handOver throw a
 * ProgramEnd, which travels up to runCourseware.
 */
#include "flow/menu.h"

#include <cmath>
#include <string>

#include "flow/startup.h"
#include "machine/program_end.h"
#include "services/fatal_error.h"

namespace tupix {

namespace {

constexpr std::array<std::string_view, 4> kMenuCaptions = {"Introduction", "Practice Lab",
                                                           "Laboratory", "Exit"};
// The choices below this one index moduleNames, so captions and module names must keep the same
// order.
constexpr int kExitChoice = 3;

constexpr char kFrameTopLeft = '\xC9', kFrameTopRight = '\xBB', kFrameBottomLeft = '\xC8',
               kFrameBottomRight = '\xBC', kFrameHorizontal = '\xCD', kFrameVertical = '\xBA';

void drawCaptions(Courseware& cw) {
  for (int i = 0; i < 4; ++i) {
    const Caption& caption = cw.captionTable[i];
    cw.screen.locate(9 + 2 * i, caption.column);
    // All four captions are redrawn each time, which also takes the highlight off the one just
    // left.
    cw.screen.setColors(i == cw.menuSelection ? 4 : 7, 0);
    cw.screen.print(caption.text);
  }
}

}  // namespace

int captionColumn(std::string_view caption) {
  // The 25 characters of "Press  +  to advance page" give 20 - 12.5 = 7.5, so column 8; "Exit"
  // gives 18.
  double column = 20.0 - static_cast<double>(caption.size()) * 0.5;
  return static_cast<int>(std::round(column));  // std::round takes halves away from zero
}

void fillCaptionTable(Courseware& cw, const std::array<std::string_view, 4>& captions) {
  for (int i = 0; i < 4; ++i)
    cw.captionTable[i] = Caption{std::string(captions[i]), captionColumn(captions[i])};
}

void drawDoubleFrame(Courseware& cw, int left, int right, Arg cursorVisible) {
  TextScreen& screen = cw.screen;
  // Columns 5 and 35 leave 29 pieces between the corners. right must be greater than left, as a
  // negative count would become a huge size_t.
  std::string horizontal(static_cast<std::size_t>(right - left - 1), kFrameHorizontal);
  screen.locate(5, left, cursorVisible);
  screen.print(std::string(1, kFrameTopLeft) + horizontal + kFrameTopRight);
  for (int row = 6; row <= 18; ++row) {
    screen.locate(row, left);
    screen.print(std::string(1, kFrameVertical));
    screen.locate(row, right);
    screen.print(std::string(1, kFrameVertical));
  }
  screen.locate(19, left);
  screen.print(std::string(1, kFrameBottomLeft) + horizontal + kFrameBottomRight);
}

void runMenu(Courseware& cw) {
  TextScreen& screen = cw.screen;
  screen.clearScreen();
  screen.setWidth(40);
  screen.setScreen(0, 0, 0);
  fillCaptionTable(cw, kMenuCaptions);
  for (int i = 0; i < 3; ++i) cw.moduleNames[i] = std::string(kModuleNames[i]);
  screen.setColors(7, 0);
  drawDoubleFrame(cw, 5, 35, 0);
  screen.locate(23, 9);
  screen.print("Press ");
  screen.setColors(2);
  screen.print(cw.enterGlyph);
  screen.setColors(7);
  screen.print(" to accept, or");
  screen.locate(24, 8);
  screen.setColors(2);
  screen.print("SPACE BAR ");
  screen.setColors(7);
  screen.print("for next choice.");
  cw.menuSelection = 0;

  for (;;) {
    drawCaptions(cw);
    std::string key;
    // Other keys, and polls that find no key, are dropped here without a redraw.
    do {
      key = cw.keyboard.pollKey();
    } while (key != " " && key != "\r");
    if (key == "\r") break;
    // Wraps from "Exit" (3) back to "Introduction" (0).
    cw.menuSelection = (cw.menuSelection + 1) % 4;
  }

  // exitProgram does not return, so the index used below is 0 to 2 and stays inside moduleNames.
  if (cw.menuSelection >= kExitChoice) exitProgram(cw);
  screen.setColors(2);
  screen.clearScreen();
  showPleaseWait(cw);
  handOver(cw, cw.moduleNames[cw.menuSelection]);
}

void exitProgram(Courseware& cw) {
  cw.screen.setWidth(80);
  cw.screen.setScreen(0);
  cw.screen.clearScreen();
  cw.screen.setColors(7, 0);
  throw ProgramEnd::exit(0);
}

std::optional<ErrorCode> moduleMemoryError(const ProgramFile& program) {
  // The sum is formed in 64 bits so that it cannot wrap before the comparison. The limit is 576 *
  // 1024 = 589824 bytes, and a program that needs exactly that still passes.
  if (program.kind == ProgramFile::Kind::DosExe &&
      std::uint64_t{program.loadBytes} + program.minExtraBytes > kModuleMemory)
    return ErrorCode::OutOfMemory;
  return std::nullopt;
}

void handOver(Courseware& cw, std::string_view moduleName) {
  DosName name = parseDosName(moduleName);
  // A name with a path is reported as a missing file, any other parsing problem as a bad file
  // number.
  switch (name.problem) {
    case DosName::Problem::None:
      break;
    case DosName::Problem::Path:
      fatalError(ErrorCode::FileNotFound, at::handOver);
    default:
      fatalError(ErrorCode::BadFileNumber, at::handOver);
  }
  // "TUPIX" becomes "TUPIX.EXE"; a name that brings its own extension keeps it.
  std::string fileName = name.name + "." + (name.extension.empty() ? "EXE" : name.extension);
  std::optional<std::filesystem::path> path = cw.machine.dos.find(fileName);
  if (!path) fatalError(ErrorCode::FileNotFound, at::handOver, fileName);

  ProgramEnd end = ProgramEnd::handOver(*path);
  ProgramFile program = inspectProgram(*path);
  bool dosProgram = program.kind == ProgramFile::Kind::DosExe;
  if (dosProgram) {
    if (std::optional<ErrorCode> error = moduleMemoryError(program))
      fatalError(*error, at::handOver, fileName);
    // Tested after the memory check, so a file both too large and cut short reports out of memory.
    // A truncated program is never given to the host for routing.
    if (program.truncated) {
      end.module.kind = ModuleRoute::Kind::NotAProgram;
      end.file = fileName;
      throw end;
    }
  }
  end.module = cw.machine.host().routeModule(*path, dosProgram);
  if (end.module.kind == ModuleRoute::Kind::Unstartable) {
    // The warning has named the file and what to do.
    cw.machine.host().warn(end.module.why);
    fatalError(ErrorCode::FileNotFound, at::handOver);
  }
  if (end.module.kind == ModuleRoute::Kind::NotAProgram) end.file = fileName;
  throw end;
}

}  // namespace tupix
