/*
 * Holds the display's contents in three stores: cells for text modes, packed pixels for graphics
 * modes, and the character codes last written over those pixels. Character writes, clears and
 * scrolls pick their store by isText(), and in graphics they change pixels and codes together.
 * setPixel changes pixels alone, so graphicsCharacter checks a stored code against the picture
 * before it reports it. Changes go through touch(), which raises the generation that a host
 * compares with the one it last showed.
 */
#include "machine/cga.h"

#include <algorithm>
#include <cstring>

#include "machine/font.h"

namespace tupix {

void Cga::setMode(int biosMode) {
  mode_ = biosMode;
  cells_.fill(Cell{});
  picture_.fill(0);
  graphicsCodes_.fill(0);
  // The IBM BIOS loads 30h (palette 1, bright) for modes 0-5 and 3Fh for mode 6.
  colourSelect_ = biosMode == 6 ? 0x3F : 0x30;
  cursors_.fill(Cursor{});
  cursorVisible_ = true;
  cursorStart_ = kStandardCursorStart;
  cursorStop_ = kStandardCursorStop;
  activePage_ = 0;
  visualPage_ = 0;
  // The generation goes on rising across mode changes instead of restarting, so selecting the same
  // mode again still counts as a new picture.
  touch();
}

int Cga::columns() const {
  return (mode_ == 0 || mode_ == 1 || mode_ == 4 || mode_ == 5) ? 40 : 80;
}

int Cga::pictureWidth() const {
  return mode_ == 6 ? 640 : 320;
}

int Cga::bitsPerPixel() const {
  return mode_ == 6 ? 1 : 2;
}

// A page takes 1024 or 2048 cells although 25 rows fill only 1000 or 2000, so page 1 of an
// 80-column mode starts at cell 2048. The remainder wraps past the end of memory: page 4 there
// lands on cell 0 again.
int Cga::cellIndex(int page, int row, int column) const {
  int pageCells = columns() == 40 ? 1024 : 2048;
  return (page * pageCells + row * columns() + column) % kCells;
}

Cga::Cell Cga::cell(int page, int row, int column) const {
  return cells_[cellIndex(page, row, column)];
}

void Cga::setCell(int page, int row, int column, Cell cell) {
  cells_[cellIndex(page, row, column)] = cell;
  touch();
}

void Cga::writeChar(int page, int row, int column, std::uint8_t code, std::uint8_t attribute) {
  if (isText()) {
    setCell(page, row, column, Cell{code, attribute});
    return;
  }
  // Code rows are 80 apart even in the 40-column modes, unlike text cells; clearing, scrolling and
  // graphicsCharacter rely on the same spacing.
  graphicsCodes_[row * 80 + column] = code;
  const std::uint8_t* glyph = fontGlyph(code);
  for (int line = 0; line < 8; ++line) {
    std::uint8_t* out = &picture_[(row * 8 + line) * kPictureStride];
    std::uint8_t bits = glyph[line];
    if (mode_ == 6) {
      out[column] = (attribute & 1) ? bits : 0;
      continue;
    }
    // Each glyph bit becomes two bits of pixel value.
    unsigned value = attribute & 3u;
    unsigned wide = 0;
    // With value 2, glyph bits C0h become A000h: two pixels of binary 10, then six of 0. The high
    // byte holds the left four pixels.
    for (int bit = 7; bit >= 0; --bit) wide = (wide << 2) | (((bits >> bit) & 1u) ? value : 0u);
    out[column * 2] = static_cast<std::uint8_t>(wide >> 8);
    out[column * 2 + 1] = static_cast<std::uint8_t>(wide & 0xFF);
  }
  touch();
}

// Cells are written directly rather than through setCell, so the whole clear raises the generation
// once.
void Cga::clearRows(int page, int top, int bottom, std::uint8_t attribute) {
  if (isText()) {
    for (int row = top; row <= bottom; ++row)
      for (int column = 0; column < columns(); ++column)
        cells_[cellIndex(page, row, column)] = Cell{' ', attribute};
  } else {
    std::memset(&picture_[top * 8 * kPictureStride], 0, (bottom - top + 1) * 8 * kPictureStride);
    std::fill(&graphicsCodes_[top * 80], &graphicsCodes_[(bottom + 1) * 80], 0);
  }
  touch();
}

// Rows are copied from the top down, so each is read before it is overwritten. With top equal to
// bottom nothing moves and the row is only cleared. clearRows also does the touch() for the
// scroll.
void Cga::scrollUp(int page, int top, int bottom, std::uint8_t attribute) {
  if (isText()) {
    for (int row = top; row < bottom; ++row)
      for (int column = 0; column < columns(); ++column)
        cells_[cellIndex(page, row, column)] = cells_[cellIndex(page, row + 1, column)];
  } else {
    std::memmove(&picture_[top * 8 * kPictureStride], &picture_[(top + 1) * 8 * kPictureStride],
                 (bottom - top) * 8 * kPictureStride);
    std::copy(&graphicsCodes_[(top + 1) * 80], &graphicsCodes_[(bottom + 1) * 80],
              &graphicsCodes_[top * 80]);
  }
  clearRows(page, bottom, bottom, attribute);
}

// In the two-bit modes x = 5 is in byte 1 of its row, shifted down by 4; in mode 6 it is in byte
// 0, shifted down by 2.
int Cga::pixel(int x, int y) const {
  std::uint8_t byte = picture_[y * kPictureStride + x * bitsPerPixel() / 8];
  if (mode_ == 6) return (byte >> (7 - x % 8)) & 1;
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

void Cga::setPixel(int x, int y, int value) {
  std::uint8_t& byte = picture_[y * kPictureStride + x * bitsPerPixel() / 8];
  if (mode_ == 6) {
    int shift = 7 - x % 8;
    byte = static_cast<std::uint8_t>((byte & ~(1 << shift)) | ((value & 1) << shift));
  } else {
    int shift = 6 - 2 * (x % 4);
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((value & 3) << shift));
  }
  touch();
}

std::uint8_t Cga::graphicsCharacter(int row, int column) const {
  if (isText()) return 0;
  std::uint8_t code = graphicsCodes_[row * 80 + column];
  if (code == 0) return 0;
  const std::uint8_t* glyph = fontGlyph(code);
  for (int line = 0; line < 8; ++line) {
    const std::uint8_t* in = &picture_[(row * 8 + line) * kPictureStride];
    // Which of the cell's eight pixels are lit, leftmost in the top bit.
    unsigned lit = 0;
    if (mode_ == 6) {
      lit = in[column];
    } else {
      unsigned wide = (unsigned{in[column * 2]} << 8) | in[column * 2 + 1];
      for (int pixel = 7; pixel >= 0; --pixel)
        lit = (lit << 1) | (((wide >> (2 * pixel)) & 3u) ? 1u : 0u);
    }
    // Colour is ignored: any non-zero pixel value counts as lit, and one differing line rejects
    // the cell.
    if (lit != glyph[line]) return 0;
  }
  return code;
}

void Cga::setColourSelect(std::uint8_t value) {
  if (colourSelect_ == value) return;
  colourSelect_ = value;
  touch();
}

void Cga::setCursor(int page, int row, int column) {
  Cursor& cursor = cursors_[page & 7];
  if (cursor.row == row && cursor.column == column) return;
  cursor = Cursor{row, column};
  touch();
}

void Cga::setCursorShape(bool visible, int start, int stop) {
  if (cursorVisible_ == visible && cursorStart_ == start && cursorStop_ == stop) return;
  cursorVisible_ = visible;
  cursorStart_ = start;
  cursorStop_ = stop;
  touch();
}

// A change of the active page alone leaves the generation as it is; only a new visual page raises
// it.
void Cga::setPages(int active, int visual) {
  activePage_ = active;
  if (visualPage_ != visual) touch();
  visualPage_ = visual;
}

}  // namespace tupix
