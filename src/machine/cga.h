#pragma once

#include <array>
#include <cstdint>

namespace tupix {

// The colour graphics adapter as the BIOS video services leave it: video memory, the
// colour-select register and the cursor. Rows and columns here count from 0.
class Cga {
 public:
  static constexpr int kRows = 25;
  static constexpr int kPictureHeight = 200;
  static constexpr int kPictureStride = 80;  // bytes a pixel row, in modes 4-6
  static constexpr int kPictureBytes = kPictureHeight * kPictureStride;

  struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  struct Cursor {
    int row = 0;
    int column = 0;
  };

  // The cursor shape the BIOS sets with a mode: scan lines 6 to 7.
  static constexpr int kStandardCursorStart = 6;
  static constexpr int kStandardCursorStop = 7;

  // Display pages of a mode: 8 of 40 columns or 4 of 80 in text, 1 in graphics.
  static constexpr int pagesFor(bool graphics, int columns) {
    if (graphics) return 1;
    return columns == 40 ? 8 : 4;
  }

  // Selects BIOS mode 0-6: video memory cleared, cursor visible with the standard shape on
  // row 0, column 0 of every page, colour select at the mode's default, pages 0.
  void setMode(int biosMode);
  int mode() const { return mode_; }
  bool isText() const { return mode_ <= 3; }
  bool isGraphics() const { return !isText(); }
  int columns() const;       // character cells a row: 40 or 80
  int pictureWidth() const;  // pixels: 320 (modes 4, 5) or 640 (mode 6)
  int bitsPerPixel() const;  // 2 or 1
  int pageCount() const { return pagesFor(isGraphics(), columns()); }

  // Text memory of a page.
  Cell cell(int page, int row, int column) const;
  void setCell(int page, int row, int column, Cell cell);

  // Writes a character cell as the BIOS does: in text the code and attribute; in graphics the
  // 8 x 8 glyph in the pixel value of the attribute's low bits, every other pixel of the cell 0.
  void writeChar(int page, int row, int column, std::uint8_t code, std::uint8_t attribute);
  // Rows top..bottom filled with blanks of the attribute (pixel value 0 in graphics).
  void clearRows(int page, int top, int bottom, std::uint8_t attribute);
  // Rows top..bottom move up by one; the bottom row is cleared as by clearRows.
  void scrollUp(int page, int top, int bottom, std::uint8_t attribute);

  // The picture of modes 4-6: 200 rows of 80 bytes, leftmost pixel in the top bits.
  const std::uint8_t* picture() const { return picture_.data(); }
  std::uint8_t* pictureForWriting() {
    touch();
    return picture_.data();
  }
  int pixel(int x, int y) const;
  void setPixel(int x, int y, int value);

  // In a graphics mode, the code of the character the BIOS last wrote into a cell, as long as
  // the cell's pixels still show its glyph (a picture drawn over it takes it away); 0 for any
  // other cell. Video memory holds only pixels there: this is how the screen's text is known.
  std::uint8_t graphicsCharacter(int row, int column) const;

  // Colour select (port 3D9h): bits 0-3 background or border colour, bit 4 intensity of the
  // palette colours, bit 5 palette.
  std::uint8_t colourSelect() const { return colourSelect_; }
  void setColourSelect(std::uint8_t value);
  // The value for a graphics background (its low four bits; 8-15 also lighten the palette)
  // and palette 0 or 1.
  static constexpr std::uint8_t colourSelectFor(int background, bool palette1) {
    return static_cast<std::uint8_t>((background & 15) | ((background & 8) ? 0x10 : 0) |
                                     (palette1 ? 0x20 : 0));
  }

  Cursor cursor(int page) const { return cursors_[page & 7]; }
  void setCursor(int page, int row, int column);
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStart() const { return cursorStart_; }
  int cursorStop() const { return cursorStop_; }
  void setCursorShape(bool visible, int start, int stop);

  int activePage() const { return activePage_; }
  int visualPage() const { return visualPage_; }
  void setPages(int active, int visual);

  // Counts every change of what the display shows or holds.
  std::uint64_t generation() const { return generation_; }

 private:
  int cellIndex(int page, int row, int column) const;
  void touch() { ++generation_; }

  static constexpr int kCells = 8192;  // 16 KB of video memory as code/attribute pairs
  int mode_ = 3;
  std::array<Cell, kCells> cells_{};
  std::array<std::uint8_t, kPictureBytes> picture_{};
  // The codes writeChar put into the cells of a graphics mode, 25 rows of 80.
  std::array<std::uint8_t, kRows * 80> graphicsCodes_{};
  std::uint8_t colourSelect_ = 0x30;
  std::array<Cursor, 8> cursors_{};
  bool cursorVisible_ = true;
  int cursorStart_ = kStandardCursorStart;
  int cursorStop_ = kStandardCursorStop;
  int activePage_ = 0;
  int visualPage_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace tupix
