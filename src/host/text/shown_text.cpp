/*
 * Reads the screen cell by cell through shownCode, cuts the blanks off each row's right end, then
 * the empty rows at the bottom, and joins the rest as UTF-8.
 */
#include "host/text/shown_text.h"

#include "host/text/cp437.h"

namespace tupix {

std::uint8_t shownCode(const Cga& cga, int row, int column) {
  if (cga.isText()) return cga.cell(cga.visualPage(), row, column).code;
  return cga.graphicsCharacter(row, column);
}

bool isBlankCode(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 255;
}

std::vector<std::string> shownLines(const Cga& cga) {
  std::vector<std::string> lines;
  std::size_t kept = 0;  // the lines up to the last that is not empty
  for (int row = 0; row < Cga::kRows; ++row) {
    int end = cga.columns();
    while (end > 0 && isBlankCode(shownCode(cga, row, end - 1))) --end;
    std::string& line = lines.emplace_back();
    for (int column = 0; column < end; ++column)
      appendCp437AsUtf8(line, shownCode(cga, row, column));
    if (end > 0) kept = lines.size();
  }
  lines.resize(kept);
  return lines;
}

std::string shownText(const Cga& cga) {
  std::string text;
  for (const std::string& line : shownLines(cga)) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tupix
