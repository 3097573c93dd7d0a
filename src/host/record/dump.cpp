/*
 * Renders the CGA state as lines of text: a header with the mode, then one line for each screen
 * row. A text mode gives two grids, characters and then attributes; a graphics mode gives one
 * character per pixel.
 */
#include "host/record/dump.h"

#include <cstdio>

#include "host/text/cp437.h"
#include "host/text/shown_text.h"

namespace tupix {

std::string screenText(const Cga& cga) {
  std::string out;
  char line[96];
  if (cga.isText()) {
    int page = cga.visualPage();
    Cga::Cursor cursor = cga.cursor(page);
    // Cursor positions count from 0 in the Cga and from 1 in the header, so the top left corner
    // prints as 1,1.
    std::snprintf(line, sizeof line, "mode %d %dx25 cursor %d,%d %s\n", cga.mode(), cga.columns(),
                  cursor.row + 1, cursor.column + 1, cga.cursorVisible() ? "visible" : "hidden");
    out += line;
    for (int row = 0; row < Cga::kRows; ++row) {
      for (int column = 0; column < cga.columns(); ++column)
        appendCp437AsUtf8(out, shownCode(cga, row, column));
      out += '\n';
    }
    for (int row = 0; row < Cga::kRows; ++row) {
      for (int column = 0; column < cga.columns(); ++column) {
        std::snprintf(line, sizeof line, "%02x", cga.cell(page, row, column).attribute);
        out += line;
      }
      out += '\n';
    }
    return out;
  }
  int width = cga.pictureWidth();
  if (cga.mode() == 6) {
    std::snprintf(line, sizeof line, "mode 6 %dx200\n", width);
  } else {
    // The low four bits are the background and bit 5 the palette: 0x24 prints as background 4
    // palette 1.
    std::snprintf(line, sizeof line, "mode %d %dx200 background %d palette %d\n", cga.mode(), width,
                  cga.colourSelect() & 15, (cga.colourSelect() & 0x20) ? 1 : 0);
  }
  out += line;
  // The extra one in each row is its line feed.
  out.reserve(out.size() + static_cast<std::size_t>(width + 1) * Cga::kPictureHeight);
  for (int y = 0; y < Cga::kPictureHeight; ++y) {
    for (int x = 0; x < width; ++x) out += static_cast<char>('0' + cga.pixel(x, y));
    out += '\n';
  }
  return out;
}

}  // namespace tupix
