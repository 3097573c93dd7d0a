/*
 * Gathers pictures and text as pixel values on one canvas and turns them into colours only when
 * saving, so one screen can be saved under several palettes. put and write both overwrite what is
 * there, zeros included, so the order of calls decides what shows: labels go on after the picture
 * they lie over.
 */
#include "preview.h"

#include "host/record/png.h"
#include "machine/cga.h"
#include "machine/font.h"
#include "machine/render.h"

namespace tupix::demo {

PreviewScreen::PreviewScreen() : canvas_(320, 200) {}

void PreviewScreen::put(const Canvas& canvas, int x, int y) {
  for (int row = 0; row < canvas.height(); ++row)
    for (int column = 0; column < canvas.width(); ++column)
      canvas_.set(x + column, y + row, canvas.get(column, row));
}

void PreviewScreen::write(int row, int column, std::string_view text) {
  for (char character : text) {
    const std::uint8_t* glyph = fontGlyph(static_cast<std::uint8_t>(character));
    // Row 3, column 5 starts at pixel 32, 16. The column just counts on, so long text does not
    // wrap to the next row.
    int x = (column - 1) * 8, y = (row - 1) * 8;
    for (int line = 0; line < 8; ++line)
      for (int bit = 0; bit < 8; ++bit)
        canvas_.set(x + bit, y + line, (glyph[line] & (0x80 >> bit)) ? 3 : 0);
    ++column;
  }
}

bool PreviewScreen::save(const std::filesystem::path& path, int background, int palette,
                         int scale) const {
  std::uint8_t select = Cga::colourSelectFor(background, (palette & 1) != 0);
  Frame frame;
  frame.width = 320 * scale;
  frame.height = 200 * scale;
  frame.colours.resize(static_cast<std::size_t>(frame.width * frame.height));
  // The division repeats each screen pixel: at scale 3, x from 0 to 2 reads column 0 and x = 959
  // reads column 319.
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      frame.colours[static_cast<std::size_t>(y * frame.width + x)] =
          static_cast<std::uint8_t>(graphicsColour(select, canvas_.get(x / scale, y / scale)));
  std::string error;
  return writePng(path, frame, error);
}

}  // namespace tupix::demo
