/*
 * Writes characters and pixels to a Cga and checks which text shownLines and shownText read back
 * from the page on view. Both modes drop trailing blanks and trailing empty rows but keep those
 * before text, so a line's index is its screen row.
 */
#include "host/text/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace tupix {
namespace {

using Lines = std::vector<std::string>;
using namespace std::literals;

void write(Cga& cga, int page, int row, int column, std::string_view text,
           std::uint8_t attribute = 7) {
  // The cast keeps codes above 127 positive where char is signed. The row never changes, so text
  // must fit in it.
  for (char c : text) cga.writeChar(page, row, column++, static_cast<std::uint8_t>(c), attribute);
}

TEST(ShownText, TextModeRowsWithoutTheBlanksAndEmptyRowsAtTheirEnds) {
  Cga cga;
  cga.setMode(0);
  // The sv suffix keeps the zero byte, which would end a plain literal.
  write(cga, 1, 2, 3, "Hi \x00\xff"sv, 0x1e);  // code 0 and 255 show as blanks too
  write(cga, 1, 5, 0, "\xc9\xcd\x11 x");
  write(cga, 0, 9, 0, "not on view");
  cga.setPages(0, 1);
  EXPECT_EQ(shownLines(cga), (Lines{"", "", "   Hi", "", "", "╔═◄ x"}));
  EXPECT_EQ(shownText(cga), "\n\n   Hi\n\n\n╔═◄ x\n");

  // Setting the mode empties the screen and puts page 0 back on view, as the next write shows.
  cga.setMode(2);
  EXPECT_EQ(shownLines(cga), Lines{});
  EXPECT_EQ(shownText(cga), "");
  write(cga, 0, 24, 79, "z");
  EXPECT_EQ(shownLines(cga).size(), 25u);
  EXPECT_EQ(shownLines(cga).back(), std::string(79, ' ') + "z");
}

TEST(ShownText, GraphicsModesShowTheCharactersWrittenNotThePicture) {
  Cga cga;
  cga.setMode(4);
  // Covers the top five text rows with colours 1 to 3, none of which may be read as text.
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 40; ++y) cga.setPixel(x, y, 1 + (x + y) % 3);  // a picture
  write(cga, 0, 2, 10, "Iron", 3);
  write(cga, 0, 15, 0, "Text under it.", 2);
  // One pixel in the cell is enough to lose the character: "ron" keeps column 11, with a blank
  // where the "I" was.
  cga.setPixel(10 * 8, 2 * 8, 1);  // the picture drawn again over the "I"
  EXPECT_EQ(shownLines(cga), (Lines{"", "", "           ron", "", "", "", "", "", "", "", "", "",
                                    "", "", "", "Text under it."}));
}

TEST(ShownText, TheDemosChartPage) {
  harness::ProgramRun run("+ + +", TUPIX_DEMO_BUILD);
  run.run();
  Lines lines = shownLines(run.machine.cga);
  // Stops here if rows are missing, since the checks below index up to row 22.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[5], "                  Nickel");
  EXPECT_EQ(lines[6], "                           Iron");
  EXPECT_EQ(lines[15], "This is the periodic table: it lists the");
  EXPECT_EQ(lines[22], "a gas that hardly reacts at all.");
}

}  // namespace
}  // namespace tupix
