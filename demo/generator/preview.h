#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace tupix::demo {

// A picture of the 320 x 200 screen of the four-colour graphics mode, for looking at the
// pictures the way the scenes show them.
class PreviewScreen {
 public:
  PreviewScreen();

  void put(const Canvas& canvas, int x, int y);
  // Text in character cells (row and column from 1), each cell replaced as the adapter writes
  // characters in this mode: the glyph in pixel value 3, the rest of the cell 0.
  void write(int row, int column, std::string_view text);

  // Writes a PNG, `scale` screen pixels square each, in the colours of a background and palette.
  bool save(const std::filesystem::path& path, int background, int palette, int scale) const;

 private:
  Canvas canvas_;
};

}  // namespace tupix::demo
