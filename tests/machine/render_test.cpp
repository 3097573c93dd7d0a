#include "machine/render.h"

#include <gtest/gtest.h>

#include "machine/font.h"

namespace tupix {
namespace {

TEST(Render, GraphicsPalettesWithIntensity) {
  struct Case {
    std::uint8_t colourSelect;
    int colours[4];  // pixel values 0-3
  };
  const Case cases[] = {
      {0x00, {0, 2, 4, 6}},     // palette 0: green, red, brown
      {0x20, {0, 3, 5, 7}},     // palette 1: cyan, magenta, light grey
      {0x11, {1, 10, 12, 14}},  // light palette 0 over blue
      {0x39, {9, 11, 13, 15}},  // light palette 1 over light blue
      {0x30, {0, 11, 13, 15}},  // as a mode switch leaves it
      {0x2F, {15, 3, 5, 7}},
  };
  for (const Case& c : cases)
    for (int value = 0; value < 4; ++value)
      EXPECT_EQ(graphicsColour(c.colourSelect, value), c.colours[value])
          << int{c.colourSelect} << " " << value;
}

TEST(Render, GraphicsFrameFollowsTheColourSelect) {
  Cga cga;
  cga.setMode(4);
  cga.setPixel(0, 0, 1);
  cga.setPixel(1, 0, 2);
  cga.setPixel(2, 0, 3);
  cga.setPixel(319, 199, 3);
  cga.setColourSelect(0x01);
  Frame frame;
  render(cga, RenderOptions{}, frame);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  EXPECT_EQ(frame.colours[0], 2);
  EXPECT_EQ(frame.colours[1], 4);
  EXPECT_EQ(frame.colours[2], 6);
  EXPECT_EQ(frame.colours[3], 1);
  EXPECT_EQ(frame.colours[199 * 320 + 319], 6);
  // A palette change recolours what is already there.
  cga.setColourSelect(0x20);
  render(cga, RenderOptions{}, frame);
  EXPECT_EQ(frame.colours[0], 3);
  EXPECT_EQ(frame.colours[3], 0);
}

TEST(Render, TextAttributes) {
  struct Case {
    std::uint8_t attribute;
    bool blinkOn;
    int foreground, background;
  };
  const Case cases[] = {
      {0x07, true, 7, 0}, {0x16, true, 6, 1},  {0x1E, true, 14, 1}, {0x70, true, 0, 7},
      {0x94, true, 4, 1}, {0x94, false, 1, 1},  // blinking text hidden in the off phase
      {0xF8, true, 8, 7},
  };
  for (const Case& c : cases) {
    Cga cga;
    cga.setMode(0);
    cga.setCell(0, 1, 1, Cga::Cell{0xDB, c.attribute});  // full block: all foreground
    cga.setCell(0, 1, 2, Cga::Cell{' ', c.attribute});   // blank: all background
    Frame frame;
    render(cga, RenderOptions{false, c.blinkOn}, frame);
    ASSERT_EQ(frame.width, 320);
    EXPECT_EQ(frame.colours[8 * 320 + 8], c.foreground) << int{c.attribute};
    EXPECT_EQ(frame.colours[15 * 320 + 15], c.foreground) << int{c.attribute};
    EXPECT_EQ(frame.colours[8 * 320 + 16], c.background) << int{c.attribute};
  }
}

TEST(Render, TextGlyphAndCursor) {
  Cga cga;
  cga.setMode(2);
  cga.setCell(0, 0, 79, Cga::Cell{'A', 0x1F});
  cga.setCursor(0, 2, 0);
  Frame frame;
  render(cga, RenderOptions{true, true}, frame);
  ASSERT_EQ(frame.width, 640);
  const std::uint8_t* glyph = fontGlyph('A');
  for (int line = 0; line < 8; ++line)
    for (int bit = 0; bit < 8; ++bit)
      ASSERT_EQ(frame.colours[line * 640 + 632 + bit], (glyph[line] & (0x80 >> bit)) ? 15 : 1);
  // The standard cursor is scan lines 6-7 of its cell, in the cell's foreground.
  EXPECT_EQ(frame.colours[(16 + 5) * 640], 0);
  EXPECT_EQ(frame.colours[(16 + 6) * 640], 7);
  EXPECT_EQ(frame.colours[(16 + 7) * 640 + 7], 7);
  // Hidden, or not asked for (dumps), there is none.
  render(cga, RenderOptions{false, true}, frame);
  EXPECT_EQ(frame.colours[(16 + 6) * 640], 0);
  cga.setCursorShape(false, 6, 7);
  render(cga, RenderOptions{true, true}, frame);
  EXPECT_EQ(frame.colours[(16 + 6) * 640], 0);
}

TEST(Render, ModeSixIsWhiteOnBlack) {
  Cga cga;
  cga.setMode(6);
  cga.setPixel(639, 0, 1);
  Frame frame;
  render(cga, RenderOptions{}, frame);
  ASSERT_EQ(frame.width, 640);
  EXPECT_EQ(frame.colours[639], 15);
  EXPECT_EQ(frame.colours[638], 0);
}

}  // namespace
}  // namespace tupix
