/*
 * Checks the text form of a screen and the code page 437 table its characters come from. The dump
 * tests put known cells or pixels into a Cga, turn it into text with screenText, split that with
 * lines and compare single rows. Row 0 is a header; in text modes the character rows follow and
 * then as many rows of attributes, in graphics modes one row for each line of pixels. The table
 * test calls appendCp437AsUtf8 directly and needs no Cga.
 */
#include "host/record/dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/text/cp437.h"

namespace tupix {
namespace {

// getline drops the line ends, and a newline at the very end gives no extra empty row, so the last
// character has to be checked on the whole text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(ScreenDump, TextModeHeaderCharactersAndAttributes) {
  Cga cga;
  cga.setMode(0);
  cga.setCell(0, 0, 0, Cga::Cell{'A', 0x07});
  cga.setCell(0, 0, 1, Cga::Cell{0xC9, 0x1E});  // double-line corner
  cga.setCell(0, 0, 39, Cga::Cell{0x11, 0x82});
  cga.setCell(0, 24, 0, Cga::Cell{0, 0x16});
  cga.setCursor(0, 13, 0);
  cga.setCursorShape(false, 6, 7);

  std::string text = screenText(cga);
  std::vector<std::string> rows = lines(text);
  // One header, 25 rows of characters and 25 rows of attributes.
  ASSERT_EQ(rows.size(), 51u);
  EXPECT_EQ(text.back(), '\n');
  // The header counts from 1: row 13, column 0 becomes 14,1.
  EXPECT_EQ(rows[0], "mode 0 40x25 cursor 14,1 hidden");
  EXPECT_EQ(rows[1], "A\u2554" + std::string(37, ' ') + "\u25C4");
  EXPECT_EQ(rows[25], std::string(40, ' '));  // code 0 shows as a blank
  // Two hex digits a cell: columns 0 and 1 are 07 and 1e, the untouched columns 2 to 38 have
  // attribute 07, and column 39 adds 82.
  std::string attributes = "071e";
  for (int c = 2; c < 39; ++c) attributes += "07";
  EXPECT_EQ(rows[26], attributes + "82");
  // Attributes begin at row 26, so screen row 24 is row 26 + 24 = 50.
  EXPECT_EQ(rows[50].substr(0, 4), "1607");
  EXPECT_EQ(rows[50].size(), 80u);
}

TEST(ScreenDump, EightyColumnsAndTheVisualPage) {
  Cga cga;
  cga.setMode(2);
  cga.setCell(1, 2, 79, Cga::Cell{'z', 0x70});
  cga.setCursor(1, 24, 79);
  cga.setPages(0, 1);
  std::vector<std::string> rows = lines(screenText(cga));
  ASSERT_EQ(rows.size(), 51u);
  EXPECT_EQ(rows[0], "mode 2 80x25 cursor 25,80 visible");
  EXPECT_EQ(rows[3], std::string(79, ' ') + "z");
  // Column 78 starts at digit 78 * 2 = 156, which leaves the untouched 07 and the 70 of column 79.
  EXPECT_EQ(rows[28].substr(156), "0770");
}

TEST(ScreenDump, GraphicsModeOnePixelValues) {
  Cga cga;
  cga.setMode(4);
  cga.setColourSelect(0x01);  // blue background, palette 0
  cga.setPixel(0, 0, 1);
  cga.setPixel(1, 0, 2);
  cga.setPixel(2, 0, 3);
  cga.setPixel(319, 199, 3);
  std::vector<std::string> rows = lines(screenText(cga));
  ASSERT_EQ(rows.size(), 201u);
  EXPECT_EQ(rows[0], "mode 4 320x200 background 1 palette 0");
  EXPECT_EQ(rows[1], "123" + std::string(317, '0'));
  EXPECT_EQ(rows[200], std::string(319, '0') + "3");

  // 0x3A has 1010 in its low four bits, background 10, and bit 5 set, palette 1.
  cga.setColourSelect(0x3A);
  EXPECT_EQ(lines(screenText(cga))[0], "mode 4 320x200 background 10 palette 1");
}

TEST(Cp437, EveryCodeIsOneCharacter) {
  struct Case {
    std::uint8_t code;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0, " "},        {1, "\u263A"},   {7, "\u2022"},   {13, "\u266A"},  {17, "\u25C4"},
      {31, "\u25BC"},  {32, " "},       {65, "A"},       {126, "~"},      {127, "\u2302"},
      {128, "\u00C7"}, {155, "\u00A2"}, {158, "\u20A7"}, {176, "\u2591"}, {179, "\u2502"},
      {186, "\u2551"}, {187, "\u2557"}, {188, "\u255D"}, {196, "\u2500"}, {200, "\u255A"},
      {201, "\u2554"}, {205, "\u2550"}, {217, "\u2518"}, {219, "\u2588"}, {224, "\u03B1"},
      {227, "\u03C0"}, {236, "\u221E"}, {250, "\u00B7"}, {254, "\u25A0"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendCp437AsUtf8(out, c.code);
    EXPECT_EQ(out, c.utf8) << int{c.code};
  }
  // Apart from codes 0 and 32, no two codes share a character.
  std::vector<std::string> seen;
  // Starts at 1 because code 0 shows the same blank as 32. The counter is an int: eight bits would
  // wrap to 0 after 255 and the loop would not end.
  for (int code = 1; code < 256; ++code) {
    std::string out;
    appendCp437AsUtf8(out, static_cast<std::uint8_t>(code));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), out), 0) << code;
    seen.push_back(out);
  }
}

}  // namespace
}  // namespace tupix
