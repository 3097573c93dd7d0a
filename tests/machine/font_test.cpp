#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/cga.h"
#include "machine/render.h"
#include "support/harness.h"

namespace tupix {
namespace {

// font_reference.txt is what the 256 codes looked like on screen, 16 to a row, white on
// black ('#' foreground, '.' background), before the font became our own data: any change to a
// glyph changes every screen dump that shows it.
TEST(Font, EveryGlyphShowsAsInTheReference) {
  const std::vector<std::string> reference =
      harness::readLines(TUPIX_TESTS_SOURCE "/machine/font_reference.txt");
  ASSERT_EQ(reference.size(), 128u);
  Cga cga;
  cga.setMode(1);
  for (int code = 0; code < 256; ++code)
    cga.setCell(0, code / 16, code % 16, Cga::Cell{static_cast<std::uint8_t>(code), 0x0F});
  Frame frame;
  render(cga, RenderOptions{}, frame);
  ASSERT_EQ(frame.width, 320);

  for (int code = 0; code < 256; ++code) {
    int left = code % 16 * 8;
    int top = code / 16 * 8;
    std::string shown, expected;
    for (int line = 0; line < 8; ++line) {
      for (int bit = 0; bit < 8; ++bit) {
        std::uint8_t colour = frame.colours[(top + line) * 320 + left + bit];
        shown += colour == 15 ? '#' : colour == 0 ? '.' : '?';
      }
      ASSERT_EQ(reference[top + line].size(), 128u) << "reference line " << top + line + 1;
      expected += reference[top + line].substr(left, 8);
      shown += '\n';
      expected += '\n';
    }
    EXPECT_EQ(shown, expected) << "glyph 0x" << std::hex << code;
  }
}

}  // namespace
}  // namespace tupix
