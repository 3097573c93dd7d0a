/*
 * Exercises the CGA adapter: what a mode switch resets, text pages, glyphs drawn as pixels,
 * scrolling, and the change counter. In text modes a character lives in a cell of a page; in
 * graphics modes writeChar draws the font's glyph into the picture, and graphicsCharacter reports
 * a code for as long as its glyph shows. The pixel tests compare the picture with fontGlyph, where
 * bit 0x80 of a line is the leftmost pixel. setMode fixes the columns, pages and picture width
 * that the other calls work with.
 */
#include "machine/cga.h"

#include <gtest/gtest.h>

#include "machine/font.h"

namespace tupix {
namespace {

TEST(Cga, ModesZeroToSix) {
  struct Case {
    int mode;
    bool text;
    int columns, pages, pictureWidth;
    std::uint8_t colourSelect;
  };
  const Case cases[] = {
      {0, true, 40, 8, 320, 0x30},  {1, true, 40, 8, 320, 0x30},  {2, true, 80, 4, 320, 0x30},
      {3, true, 80, 4, 320, 0x30},  {4, false, 40, 1, 320, 0x30}, {5, false, 40, 1, 320, 0x30},
      {6, false, 80, 1, 640, 0x3F},
  };
  for (const Case& c : cases) {
    Cga cga;
    // State is disturbed before the switch; on an untouched adapter the checks below could pass
    // without any reset.
    cga.setCell(1, 3, 3, Cga::Cell{'x', 0x1E});
    cga.setPixel(5, 5, 1);
    cga.setCursor(2, 4, 4);
    cga.setCursorShape(false, 0, 1);
    cga.setPages(1, 1);
    cga.setColourSelect(0x05);

    cga.setMode(c.mode);
    EXPECT_EQ(cga.mode(), c.mode);
    EXPECT_EQ(cga.isText(), c.text) << c.mode;
    EXPECT_EQ(cga.columns(), c.columns) << c.mode;
    EXPECT_EQ(cga.pageCount(), c.pages) << c.mode;
    EXPECT_EQ(cga.pictureWidth(), c.pictureWidth) << c.mode;
    EXPECT_EQ(cga.colourSelect(), c.colourSelect) << c.mode;
    // Memory cleared, cursor shown with the standard shape at the top left, pages 0.
    EXPECT_EQ(cga.cell(1, 3, 3), (Cga::Cell{' ', 7})) << c.mode;
    EXPECT_EQ(cga.pixel(5, 5), 0) << c.mode;
    EXPECT_EQ(cga.cursor(2).row, 0) << c.mode;
    EXPECT_TRUE(cga.cursorVisible()) << c.mode;
    EXPECT_EQ(cga.cursorStart(), 6) << c.mode;
    EXPECT_EQ(cga.cursorStop(), 7) << c.mode;
    EXPECT_EQ(cga.activePage(), 0) << c.mode;
    EXPECT_EQ(cga.visualPage(), 0) << c.mode;
  }
}

TEST(Cga, TextPagesDoNotOverlap) {
  for (int mode : {0, 2}) {
    Cga cga;
    cga.setMode(mode);
    int pages = cga.pageCount();
    // The last cell of each page is written before any is read, so a page reaching into the next
    // would show a wrong digit or a filled first cell.
    for (int page = 0; page < pages; ++page)
      cga.setCell(page, 24, cga.columns() - 1, Cga::Cell{static_cast<std::uint8_t>('0' + page), 7});
    for (int page = 0; page < pages; ++page) {
      EXPECT_EQ(cga.cell(page, 24, cga.columns() - 1).code, '0' + page) << mode << " " << page;
      EXPECT_EQ(cga.cell(page, 0, 0).code, ' ') << mode << " " << page;
    }
  }
}

TEST(Cga, GlyphsInModeFourTakeTheAttributesPixelValue) {
  Cga cga;
  cga.setMode(4);
  // Row 24, column 39 covers x 312-319 and y 192-199. Filling it with 2 first proves that
  // writeChar also sets the glyph's background pixels to 0.
  for (int y = 0; y < 8; ++y)
    for (int x = 312; x < 320; ++x) cga.setPixel(x, 192 + y, 2);
  for (int value : {1, 2, 3}) {
    // The low two bits are the pixel value: 0x84 | 1 = 0x85 gives 1. Bit 0x80 must not combine old
    // and new pixels: value 2 drawn over value 1 stays 2, where an exclusive or would leave 3.
    cga.writeChar(0, 24, 39, 'g', static_cast<std::uint8_t>(0x84 | value));
    const std::uint8_t* glyph = fontGlyph('g');
    for (int line = 0; line < 8; ++line)
      for (int bit = 0; bit < 8; ++bit)
        ASSERT_EQ(cga.pixel(312 + bit, 192 + line), (glyph[line] & (0x80 >> bit)) ? value : 0)
            << value << " " << bit << "," << line;
  }
}

TEST(Cga, GlyphsInModeSix) {
  Cga cga;
  cga.setMode(6);
  cga.writeChar(0, 0, 79, 'H', 1);
  const std::uint8_t* glyph = fontGlyph('H');
  for (int line = 0; line < 8; ++line)
    for (int bit = 0; bit < 8; ++bit)
      EXPECT_EQ(cga.pixel(632 + bit, line), (glyph[line] & (0x80 >> bit)) ? 1 : 0);
  cga.writeChar(0, 0, 79, 'H', 0);
  // A mode 6 line is 80 bytes of 8 pixels, so byte 79 holds x 632-639; drawing in colour 0 wipes
  // the H there.
  for (int line = 0; line < 8; ++line) EXPECT_EQ(cga.picture()[line * 80 + 79], 0);
}

TEST(Cga, TextScrollMovesCellsAndBlanksTheBottomRow) {
  Cga cga;
  cga.setMode(0);
  for (int row = 0; row < 25; ++row)
    cga.setCell(0, row, 0, Cga::Cell{static_cast<std::uint8_t>('A' + row), 7});
  // Rows 0-23 move up one: 'A' is lost, row 22 gets the 'X' of row 23, and row 23 becomes blanks
  // in attribute 0x16. Row 24 lies outside the range and keeps its 'Y'.
  cga.scrollUp(0, 0, 23, 0x16);
  for (int row = 0; row < 23; ++row) EXPECT_EQ(cga.cell(0, row, 0).code, 'B' + row) << row;
  EXPECT_EQ(cga.cell(0, 23, 0), (Cga::Cell{' ', 0x16}));
  EXPECT_EQ(cga.cell(0, 23, 39), (Cga::Cell{' ', 0x16}));
  EXPECT_EQ(cga.cell(0, 24, 0).code, 'Y');
}

// Video memory holds only pixels in graphics: the adapter keeps the code written into a cell for
// as long as the pixels still show its glyph.
TEST(Cga, GraphicsCellsKnowTheCharacterWrittenWhileItShows) {
  for (int mode : {4, 6}) {
    Cga cga;
    cga.setMode(mode);
    cga.writeChar(0, 3, 5, 'A', 3);
    cga.writeChar(0, 4, 5, 'B', 0);  // in colour 0: nothing shows
    cga.writeChar(0, 24, 0, 'Z', 1);
    EXPECT_EQ(cga.graphicsCharacter(3, 5), 'A') << mode;
    EXPECT_EQ(cga.graphicsCharacter(3, 6), 0) << mode;
    EXPECT_EQ(cga.graphicsCharacter(4, 5), 0) << mode;

    cga.setPixel(5 * 8 + 7, 3 * 8 + 7, 1);  // a picture touches the cell: no longer the glyph
    EXPECT_EQ(cga.graphicsCharacter(3, 5), 0) << mode;
    cga.writeChar(0, 3, 5, 'C', 3);
    // The code moves with the pixels: C goes from row 3 to row 2, and row 3 receives row 4, where
    // the B in colour 0 left nothing to report.
    cga.scrollUp(0, 0, 23, 0);
    EXPECT_EQ(cga.graphicsCharacter(2, 5), 'C') << mode;
    EXPECT_EQ(cga.graphicsCharacter(3, 5), 0) << mode;
    EXPECT_EQ(cga.graphicsCharacter(24, 0), 'Z') << mode;  // below the scrolled rows
    cga.clearRows(0, 24, 24, 0);
    EXPECT_EQ(cga.graphicsCharacter(24, 0), 0) << mode;
    // Setting the mode already in force must forget the codes too.
    cga.setMode(mode);
    EXPECT_EQ(cga.graphicsCharacter(2, 5), 0) << mode;
  }
  Cga text;
  text.setMode(0);
  text.writeChar(0, 0, 0, 'A', 7);
  EXPECT_EQ(text.graphicsCharacter(0, 0), 0);  // text modes have their cells
}

TEST(Cga, GenerationCountsOnlyRealChanges) {
  Cga cga;
  cga.setMode(4);
  std::uint64_t before = cga.generation();
  // These three calls repeat the values setMode left, so the counter must not move.
  cga.setColourSelect(cga.colourSelect());
  cga.setCursor(0, 0, 0);
  cga.setCursorShape(true, 6, 7);
  EXPECT_EQ(cga.generation(), before);
  cga.setColourSelect(0x01);
  EXPECT_GT(cga.generation(), before);
  before = cga.generation();
  cga.pictureForWriting()[0] = 0xFF;
  EXPECT_GT(cga.generation(), before);
}

}  // namespace
}  // namespace tupix
