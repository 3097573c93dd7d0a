/*
 * Turns the adapter's state into a frame of colour numbers, one byte a pixel. render sets the
 * frame's size first, because the text and graphics routines write straight into its storage. Text
 * goes cell by cell through the font; graphics modes translate packed pixels. kCgaColours gives
 * the RGB value of each colour number.
 */
#include "machine/render.h"

#include "machine/font.h"

namespace tupix {

const std::array<std::uint32_t, 16> kCgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

int graphicsColour(std::uint8_t colourSelect, int pixelValue) {
  // Pixel value 0 is the background, which can be any of the 16 colours and ignores the palette
  // bits.
  if (pixelValue == 0) return colourSelect & 15;
  // Palette 0: green, red, brown; palette 1: cyan, magenta, grey; bit 4 lightens them.
  int colour = pixelValue * 2 + ((colourSelect & 0x20) ? 1 : 0);
  // Setting 30h with pixel value 2 gives 4 + 1 + 8 = 13, light magenta.
  return colour + ((colourSelect & 0x10) ? 8 : 0);
}

namespace {

void renderText(const Cga& cga, const RenderOptions& options, Frame& frame) {
  int columns = cga.columns();
  int page = cga.visualPage();
  Cga::Cursor cursor = cga.cursor(page);
  for (int row = 0; row < Cga::kRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      Cga::Cell cell = cga.cell(page, row, column);
      std::uint8_t foreground = cell.attribute & 15;
      // The top bit means blinking, which leaves three bits for the background: 9Eh is colour 14
      // on 1, blinking.
      std::uint8_t background = (cell.attribute >> 4) & 7;
      bool hidden = (cell.attribute & 0x80) && !options.blinkOn;
      const std::uint8_t* glyph = fontGlyph(cell.code);
      bool cursorHere = options.showCursor && options.cursorOn && cga.cursorVisible() &&
                        cursor.row == row && cursor.column == column;
      for (int line = 0; line < 8; ++line) {
        // In the dark phase a blinking cell shows only its background. The cursor is laid over
        // this afterwards, so it stays visible there.
        std::uint8_t bits = hidden ? 0 : glyph[line];
        // 8-line cells show scan lines start..stop of the cursor.
        if (cursorHere && line >= cga.cursorStart() && line <= cga.cursorStop()) bits = 0xFF;
        std::uint8_t* out = &frame.colours[(row * 8 + line) * frame.width + column * 8];
        for (int bit = 0; bit < 8; ++bit)
          out[bit] = (bits & (0x80 >> bit)) ? foreground : background;
      }
    }
  }
}

void renderGraphics(const Cga& cga, Frame& frame) {
  const std::uint8_t* picture = cga.picture();
  if (cga.mode() == 6) {
    // Mode 6 has one bit a pixel: set bits take the colour-select's low four bits, clear bits are
    // black.
    std::uint8_t on = cga.colourSelect() & 15;
    for (int y = 0; y < Cga::kPictureHeight; ++y)
      for (int x = 0; x < 640; ++x)
        frame.colours[y * 640 + x] =
            (picture[y * Cga::kPictureStride + x / 8] & (0x80 >> (x % 8))) ? on : 0;
    return;
  }
  // The setting is the same for the whole picture, so the four colours are worked out once, before
  // the pixel loop.
  std::array<std::uint8_t, 4> colour;
  for (int value = 0; value < 4; ++value)
    colour[value] = static_cast<std::uint8_t>(graphicsColour(cga.colourSelect(), value));
  for (int y = 0; y < Cga::kPictureHeight; ++y) {
    const std::uint8_t* in = &picture[y * Cga::kPictureStride];
    std::uint8_t* out = &frame.colours[y * 320];
    for (int i = 0; i < Cga::kPictureStride; ++i) {
      // Four pixels share a byte, the leftmost in the top two bits: 1Bh holds the values 0, 1, 2,
      // 3.
      std::uint8_t byte = in[i];
      out[i * 4 + 0] = colour[byte >> 6];
      out[i * 4 + 1] = colour[(byte >> 4) & 3];
      out[i * 4 + 2] = colour[(byte >> 2) & 3];
      out[i * 4 + 3] = colour[byte & 3];
    }
  }
}

}  // namespace

void render(const Cga& cga, const RenderOptions& options, Frame& frame) {
  frame.width = (cga.columns() == 40) ? 320 : 640;
  frame.height = Cga::kPictureHeight;
  frame.colours.resize(static_cast<std::size_t>(frame.width) * frame.height);
  if (cga.isText())
    renderText(cga, options, frame);
  else
    renderGraphics(cga, frame);
}

}  // namespace tupix
