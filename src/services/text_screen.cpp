/*
 * Keeps the mode, pages, colours and cursor of the screen in fields and passes on to the Cga what
 * it must show. Printed text runs from print through write to putCharacter, which moves the cursor
 * fields and, at the end of a row, falls into lineEnd to wrap or scroll; syncCursor then brings
 * the adapter's cursor into line. Mode changes meet in selectBiosMode, which resets pages and
 * cursor but not colours, so a caller that wants another colour in the redrawn key line sets
 * clearAttribute_ first.
 */
#include "services/text_screen.h"

#include <array>
#include <string>

#include "services/fatal_error.h"
#include "services/text_fit.h"

namespace tupix {

namespace {

constexpr std::uint8_t kBlank = ' ';

bool inRange(const Arg& value, int low, int high) {
  return !value || (*value >= low && *value <= high);
}

// The BIOS mode of the other width: 0 with 2, 1 with 3, 4 with 6. The monochrome adapter's
// mode 7 has none and stays.
int otherWidthMode(int mode) {
  // Modes 4 and 5 both lead to 6, which leads back to 4, so a double switch from 5 ends in 4.
  constexpr std::array<int, 7> kCounterpart = {2, 3, 0, 1, 6, 6, 4};
  return mode >= 0 && mode < static_cast<int>(kCounterpart.size()) ? kCounterpart[mode] : mode;
}

}  // namespace

TextScreen::TextScreen(Machine& machine) : machine_(machine) {}

void TextScreen::prepare() {
  int launch = machine_.cga.mode();
  int mode = launch;
  if (launch == 4 || launch == 5) mode = 0;
  if (launch == 6) mode = 2;
  // This shows the cursor, so the fields are reset after it; clearScreen at the end hands the
  // hidden cursor to the adapter.
  selectBiosMode(mode);
  startMode_ = mode;
  modeRecord_ = ModeRecord{};
  cursorVisible_ = false;
  cursorStart_ = Cga::kStandardCursorStart;
  cursorStop_ = Cga::kStandardCursorStop;
  textForeground_ = 7;
  textBackground_ = 0;
  border_ = 0;
  printAttribute_ = 7;
  clearAttribute_ = 7;
  graphicsBackground_ = 0;
  palette_ = 1;
  keyLineOn_ = false;
  clearScreen();
}

void TextScreen::selectBiosMode(int mode) {
  machine_.cga.setMode(mode);
  machine_.trace(trace::Mode{mode});
  biosMode_ = mode;
  // Must precede redrawKeyLine, which paints as many columns as width_ says.
  width_ = machine_.cga.columns();
  activePage_ = 0;
  visualPage_ = 0;
  cursorVisible_ = true;
  cursorStart_ = Cga::kStandardCursorStart;
  cursorStop_ = Cga::kStandardCursorStop;
  redrawKeyLine();
  cursorRow_ = 1;
  cursorColumn_ = 1;
  syncCursor();
}

void TextScreen::setScreen(Arg mode, Arg burst, Arg activePage, Arg visualPage) {
  ModeRecord record = modeRecord_;
  if (mode) record.mode = *mode;
  if (burst) record.burst = *burst;
  if (activePage) record.activePage = *activePage;
  // A visual page left out follows the active page instead of keeping its value: asking only for
  // active page 2 records 2 for both.
  record.visualPage = visualPage ? *visualPage : record.activePage;

  if (record.mode < 0 || record.mode > 2) fatalError(ErrorCode::IllegalFunctionCall, at::setScreen);
  int pages = Cga::pagesFor(record.mode != 0, width_);
  if (record.activePage < 0 || record.activePage >= pages || record.visualPage < 0 ||
      record.visualPage >= pages)
    fatalError(ErrorCode::IllegalFunctionCall, at::setScreen);

  bool burstOn = record.burst != 0;
  int bios = 0;
  switch (record.mode) {
    case 0:
      bios = (width_ == 40 ? 0 : 2) + (burstOn ? 1 : 0);
      break;
    case 1:
      bios = burstOn ? 5 : 4;
      break;
    default:
      bios = 6;
      break;
  }

  modeRecord_ = record;
  if (bios == biosMode_) {
    activePage_ = record.activePage;
    visualPage_ = record.visualPage;
    machine_.cga.setPages(activePage_, visualPage_);
    return;
  }
  textForeground_ = 7;
  textBackground_ = 0;
  border_ = 0;
  printAttribute_ = 7;
  // Set before the mode switch, whose key line redraw already uses it.
  clearAttribute_ = (bios >= 4) ? 0 : 7;
  selectBiosMode(bios);
}

void TextScreen::setWidth(int columns) {
  if (columns != 40 && columns != 80) fatalError(ErrorCode::IllegalFunctionCall, at::setWidth);
  int other = otherWidthMode(biosMode_);
  if (columns == width_ || other == biosMode_) return;
  selectBiosMode(other);
}

void TextScreen::setColors(Arg first, Arg second, Arg third) {
  Cga& cga = machine_.cga;
  if (biosMode_ == 6) fatalError(ErrorCode::IllegalFunctionCall, at::setColors);
  if (graphics()) {
    // Background and palette; no range check: the colour's low bits are taken as they come.
    int background = first ? *first : graphicsBackground_;
    // Only the low bit of the second argument counts, so 3 picks palette 1; left out, the choice
    // is read back from bit 5 of the adapter's colour select, not from palette_.
    bool palette1 = second ? (*second & 1) != 0 : (cga.colourSelect() & 0x20) != 0;
    graphicsBackground_ = background;
    palette_ = palette1 ? 1 : 0;
    clearAttribute_ = 0;
    cga.setColourSelect(Cga::colourSelectFor(background, palette1));
    return;
  }
  if (!inRange(first, 0, 31) || !inRange(second, 0, 15) || !inRange(third, 0, 15))
    fatalError(ErrorCode::IllegalFunctionCall, at::setColors);
  if (first) textForeground_ = *first;
  if (second) textBackground_ = *second;
  if (third) border_ = *third;
  // Foreground 20 on background 9 gives 128 + 16 * 1 + 4 = 148: bit 7 stands for foregrounds from
  // 16 up, and the background keeps only its low three bits.
  std::uint8_t attribute = static_cast<std::uint8_t>(
      (textForeground_ >= 16 ? 128 : 0) + 16 * (textBackground_ % 8) + textForeground_ % 16);
  printAttribute_ = attribute;
  clearAttribute_ = attribute;
  // The background's fourth bit, which the attribute has no room for, goes here instead, as one
  // setting rather than one per character.
  cga.setColourSelect(static_cast<std::uint8_t>(border_ + (textBackground_ >= 8 ? 16 : 0)));
}

void TextScreen::locate(Arg row, Arg column, Arg cursorVisible, Arg cursorStart, Arg cursorStop) {
  int lastRow = keyLineOn_ ? 24 : 25;
  if (!inRange(row, 1, lastRow) || !inRange(column, 1, width_) || !inRange(cursorStart, 0, 31) ||
      !inRange(cursorStop, 0, 31))
    fatalError(ErrorCode::IllegalFunctionCall, at::locate);
  if (cursorVisible) cursorVisible_ = *cursorVisible != 0;
  // A start given alone also becomes the stop; a stop given alone leaves the start.
  if (cursorStart) {
    cursorStart_ = *cursorStart;
    cursorStop_ = cursorStop ? *cursorStop : *cursorStart;
  } else if (cursorStop) {
    cursorStop_ = *cursorStop;
  }
  if (row) cursorRow_ = *row;
  if (column) cursorColumn_ = *column;
  syncCursor();
}

void TextScreen::clearScreen() {
  machine_.cga.clearRows(activePage_, 0, Cga::kRows - 1, clearAttribute_);
  redrawKeyLine();
  cursorRow_ = 1;
  cursorColumn_ = 1;
  syncCursor();
}

void TextScreen::print(std::string_view text) {
  // At column 75 of 80 six cells are left, so a seven-character text moves to the next line first.
  if (printStartsNewLine(cursorColumn_, width_, text.size())) lineEnd();
  write(text);
}

void TextScreen::printLine(std::string_view text) {
  print(text);
  lineEnd();
}

void TextScreen::write(std::string_view text) {
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
  syncCursor();
}

void TextScreen::putCharacter(std::uint8_t code) {
  switch (code) {
    case 13:
    case 10:
      lineEnd();
      break;
    case 7:
      if (bell_) bell_();
      break;
    case 9:
      // Writes at least one blank: from column 9 it stops at 17. Past the last column the wrap to
      // column 1 ends the loop too.
      do {
        putCharacter(kBlank);
      } while ((cursorColumn_ - 1) % 8 != 0);
      break;
    case 12:
      clearScreen();
      break;
    case 28:
      advanceColumn();
      break;
    case 29:
      if (cursorColumn_ > 1) {
        --cursorColumn_;
      } else if (cursorRow_ > 1) {
        --cursorRow_;
        cursorColumn_ = width_;
      }
      break;
    default:
      machine_.cga.writeChar(activePage_, cursorRow_ - 1, cursorColumn_ - 1, code, printAttribute_);
      advanceColumn();
      break;
  }
}

void TextScreen::advanceColumn() {
  // The wrap comes as soon as the last column is filled, so printLine of a full-width text from
  // column 1 leaves an empty line after it.
  if (++cursorColumn_ > width_) lineEnd();
}

void TextScreen::lineEnd() {
  cursorColumn_ = 1;
  // A cursor on row 25 takes the scrolling branch as well and ends on row 24.
  if (cursorRow_ < 24) {
    ++cursorRow_;
  } else {
    // Rows 1-24 scroll; row 25 never does.
    machine_.cga.scrollUp(activePage_, 0, 23, clearAttribute_);
    ++scrollCount_;
    cursorRow_ = 24;
  }
  syncCursor();
}

void TextScreen::setKeyLine(bool on) {
  // Without a change row 25 keeps whatever was printed there.
  if (on == keyLineOn_) return;
  keyLineOn_ = on;
  redrawKeyLine();
}

void TextScreen::redrawKeyLine() {
  Cga& cga = machine_.cga;
  constexpr int kRow = Cga::kRows - 1;
  if (cga.isGraphics() && !keyLineOn_) {
    cga.clearRows(activePage_, kRow, kRow, clearAttribute_);
    return;
  }
  // These zero codes remain as the gap in each slot's eighth cell.
  for (int column = 0; column < width_; ++column)
    cga.writeChar(activePage_, kRow, column, 0, clearAttribute_);
  if (!keyLineOn_) return;
  // Slots of eight cells: the key's number, then the start of its string in reverse video.
  int keys = width_ == 40 ? 5 : 10;
  for (int key = 1; key <= keys; ++key) {
    int column = (key - 1) * 8;
    std::string label = std::to_string(key % 10);
    cga.writeChar(activePage_, kRow, column, static_cast<std::uint8_t>(label[0]), clearAttribute_);
    // Entry 0 is not used, as keys count from 1. Without texts the slots show only their numbers.
    std::string text = keyTexts_ ? (*keyTexts_)[key] : std::string();
    for (int i = 0; i < 6; ++i) {
      std::uint8_t code =
          i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
      if (code < 32) code = ' ';
      cga.writeChar(activePage_, kRow, column + 1 + i, code, 0x70);
    }
  }
}

void TextScreen::restoreStartMode() {
  if (biosMode_ != startMode_) selectBiosMode(startMode_);
}

void TextScreen::showStandardCursor() {
  cursorVisible_ = true;
  cursorStart_ = Cga::kStandardCursorStart;
  cursorStop_ = Cga::kStandardCursorStop;
  syncCursor();
}

void TextScreen::syncCursor() {
  machine_.cga.setCursor(activePage_, cursorRow_ - 1, cursorColumn_ - 1);
  machine_.cga.setCursorShape(cursorVisible_, cursorStart_, cursorStop_);
}

}  // namespace tupix
