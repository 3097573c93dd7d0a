/*
 * Shows the still scenes directly on a prepared machine and compares the screen with an
 * independently built expectation. ScenePage loads the test pictures and clears a graphics screen,
 * showCode shows a scene by its code, and expectScreen checks all 320 by 200 pixels against
 * picture and labels. Further tests draw over earlier text or show scenes in succession, to tell
 * xor from pset and to see that no state carries over. The element cube is a text screen and is
 * checked by characters and attributes instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/scenes.h"
#include "machine/font.h"
#include "services/pictures.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

// The scene the viewer shows for a code line.
template <int code>
void showCode(Courseware& cw) {
  // The code is a template argument so that showCode<1> is a plain function that fits the pointer
  // in the test cases. The result of sceneFor is dereferenced unchecked, so the code must have a
  // scene.
  showScene(cw, *sceneFor(code));
}

using harness::padded;
using harness::PictureDir;
using harness::ProgramRun;

// A run with the test pictures loaded, on a cleared screen of graphics mode 1 as a page
// begins.
struct ScenePage {
  // The folder must outlive the run that reads from it, and cga refers into run, so the three
  // members have to stay in this order.
  PictureDir dir;
  ProgramRun run{"", dir.path()};
  Cga& cga = run.machine.cga;

  ScenePage() {
    // The program's own loop is never started here; these calls take its place. The pictures have
    // to be loaded before a scene puts one on the screen.
    run.cw.platform.prepare();
    loadAllPictures(run.machine, run.cw.pictures);
    run.cw.screen.setScreen(1);
    run.cw.screen.clearScreen();
  }
};

struct Label {
  int row;
  int column;
  std::string text;
};

// Every pixel of the screen: the picture's (combined with `under` for xor) except in label
// cells, which show their glyph in value 3 on 0.
void expectScreen(const Cga& cga, const std::function<int(int, int)>& picture, int pictureHeight,
                  const std::vector<Label>& labels, const std::string& what) {
  // Pixels are stored row by row, at y * 320 + x. Those below the picture keep the background
  // value 0.
  std::vector<int> want(320 * 200, 0);
  for (int y = 0; y < pictureHeight; ++y)
    for (int x = 0; x < 320; ++x) want[y * 320 + x] = picture(x, y);
  for (const Label& label : labels)
    for (std::size_t i = 0; i < label.text.size(); ++i) {
      // The cast keeps character codes above 127 from becoming negative where char is signed.
      const std::uint8_t* glyph = fontGlyph(static_cast<std::uint8_t>(label.text[i]));
      // Rows and columns count from 1 and a cell is 8 pixels square: a label at row 7, column 28
      // starts at x = 216, y = 48. Labels are laid over the picture, so the blank parts of a glyph
      // expect 0 and not the picture.
      int left = 8 * (label.column - 1 + static_cast<int>(i));
      int top = 8 * (label.row - 1);
      for (int line = 0; line < 8; ++line)
        for (int bit = 0; bit < 8; ++bit)
          want[(top + line) * 320 + left + bit] = ((glyph[line] >> (7 - bit)) & 1) ? 3 : 0;
    }
  // At most five wrong pixels are reported, since one misplaced picture could otherwise give up to
  // 64000 messages.
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (cga.pixel(x, y) != want[y * 320 + x] && ++wrong <= 5)
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << cga.pixel(x, y)
                      << ", want " << want[y * 320 + x];
}

TEST(StillScenes, PicturesColoursLabelsAndCursor) {
  struct Case {
    const char* what;
    void (*show)(Courseware&);
    std::function<int(int, int)> picture;
    int height;
    std::uint8_t colourSelect;  // background, and bit 5 for palette 1
    std::string put;
    std::vector<Label> labels;
    // The cursor ends at the start of the row below the label printed last, not the lowest one:
    // cart B prints row 14 first and row 7 last, which leaves it at row 8. Rows and columns start
    // at 1, so 0 is free to mean unchanged.
    int cursorRow, cursorColumn;  // 0: as on entry
  };
  const std::vector<Case> cases = {
      {"space",
       showCode<1>,
       harness::spacePixel,
       harness::kSpaceHeight,
       0x20,
       "put 0 0 SPACE.dat pset",
       {},
       0,
       0},
      {"cart A",
       showCode<2>,
       harness::cartPixel,
       harness::kCartHeight,
       0x01,
       "put 0 0 CART.DAT pset",
       {{7, 28, "Iron"}, {6, 18, " Nickel"}, {8, 18, " Oxygen"}, {14, 18, "Krypton"}},
       15,
       1},
      {"cart B",
       showCode<3>,
       harness::cartPixel,
       harness::kCartHeight,
       0x20,
       "put 0 0 CART.DAT pset",
       {{14, 18, "Chromium"}, {7, 18, "Yttrium"}, {7, 26, " Xenon "}},
       8,
       1},
      {"thim2",
       showCode<4>,
       harness::thim2Pixel,
       harness::kThim2Height,
       0x21,
       "put 0 0 THIM2.B xor",
       {},
       0,
       0},
  };
  for (const Case& c : cases) {
    ScenePage page;
    page.run.cw.screen.locate(3, 5);  // where a scene without labels leaves the cursor
    c.show(page.run.cw);
    expectScreen(page.cga, c.picture, c.height, c.labels, c.what);
    // The BASIC screen 1 set by the page is BIOS mode 4, with 320 by 200 pixels in four colours.
    EXPECT_EQ(page.cga.mode(), 4) << c.what;
    EXPECT_EQ(page.cga.colourSelect(), c.colourSelect) << c.what;
    // The put is the last event even for scenes with labels.
    EXPECT_EQ(page.run.events().back(), c.put) << c.what;
    const TextScreen& screen = page.run.cw.screen;
    EXPECT_EQ(screen.cursorRow(), c.cursorRow ? c.cursorRow : 3) << c.what;
    EXPECT_EQ(screen.cursorColumn(), c.cursorColumn ? c.cursorColumn : 5) << c.what;
    // Printing labels hides the cursor; a scene without labels leaves it as it was.
    EXPECT_EQ(screen.cursorVisible(), c.labels.empty()) << c.what;
  }
}

TEST(StillScenes, LabelsReadAsTextOverThePicture) {
  ScenePage page;
  showCode<3>(page.run.cw);
  // "Yttrium" and " Xenon " share row 7 with the picture left in column 25 between them.
  EXPECT_EQ(harness::cellText(page.cga, 7, 18, 7), "Yttrium");
  // The label before ends in column 24 and the next begins in column 26. The cell between still
  // holds picture pixels, which match no glyph and read as a question mark.
  EXPECT_EQ(harness::cellText(page.cga, 7, 25, 1), "?");
  EXPECT_EQ(harness::cellText(page.cga, 7, 26, 7), " Xenon ");
  EXPECT_EQ(harness::cellText(page.cga, 14, 18, 8), "Chromium");
}

// The second show begins with a fresh page, as the first did. Neither the labels nor the colours
// of the first may remain, and the loaded picture must not have been changed by drawing it.
TEST(StillScenes, CartTwiceShowsTheSamePictureInOtherColours) {
  ScenePage page;
  showCode<2>(page.run.cw);
  page.run.cw.screen.setScreen(1);
  page.run.cw.screen.clearScreen();
  showCode<3>(page.run.cw);
  expectScreen(page.cga, harness::cartPixel, harness::kCartHeight,
               {{14, 18, "Chromium"}, {7, 18, "Yttrium"}, {7, 26, " Xenon "}}, "cart B after A");
  EXPECT_EQ(page.cga.colourSelect(), 0x20);
}

TEST(StillScenes, XorMixesWithEarlierTextAndASecondDrawRestoresIt) {
  ScenePage page;
  page.run.cw.screen.locate(2, 1);
  page.run.cw.screen.print("Text before the picture");
  // The screen is copied before the picture is drawn, because the expected pixels are the old ones
  // xored with the picture's.
  std::vector<int> text(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) text[y * 320 + x] = page.cga.pixel(x, y);

  showCode<4>(page.run.cw);
  expectScreen(
      page.cga,
      [&](int x, int y) { return text[y * 320 + x] ^ (y < 80 ? harness::thim2Pixel(x, y) : 0); },
      200, {}, "thim2 over text");
  // Xor with the same value twice cancels out: a text pixel of 3 under a picture pixel of 1
  // becomes 2, and then 3 again.
  showCode<4>(page.run.cw);
  EXPECT_EQ(harness::cellText(page.cga, 2, 1, 23), "Text before the picture");
}

// The page is not cleared between text and picture, so it is the pset that must replace the text,
// including where the picture's pixels are 0.
TEST(StillScenes, PsetCoversEarlierText) {
  ScenePage page;
  page.run.cw.screen.locate(2, 1);
  page.run.cw.screen.print("Gone");
  showCode<1>(page.run.cw);
  expectScreen(page.cga, harness::spacePixel, harness::kSpaceHeight, {}, "space over text");
}

TEST(ElementCube, CellByCell) {
  ScenePage page;
  page.run.cw.screen.print("Text before the cube");
  showElementCube(page.run.cw);
  ProgramRun& run = page.run;
  // The scene itself changes from the graphics page to text mode, and the earlier text must be
  // gone.
  EXPECT_EQ(page.cga.mode(), 0);

  const char* rows[] = {
      "         *******************", "         *       /*       /*",
      "         *      / *      / *", "         *  H  /  *  Lr /  *",
      "         *    /   *    /   *", "         *   /    *   /    *",
      "         *  /     *  /     *", "         * /   1  * / 103  *",
      "         */       */       *", "         *******************",
  };
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(run.row(r), padded(rows[r - 1])) << r;
  for (int r = 11; r <= 24; ++r) EXPECT_EQ(run.row(r), padded("")) << r;

  // Brown on blue, except the red H cell and the green Lr cell.
  auto colourAt = [](int r, int c) -> std::uint8_t {
    // The high digit is the blue background, the low one the colour of the character. A coloured
    // field can take in blanks around its text: H stands in column 13, but columns 12 to 14 are
    // red.
    if ((r == 4 && c >= 12 && c <= 14) || (r == 8 && c == 16)) return 0x14;
    if ((r == 4 && c >= 21 && c <= 23) || (r == 8 && c >= 23 && c <= 25)) return 0x12;
    return 0x16;
  };
  // Blank cells are compared too, so the blue must fill the rows below the cube as well.
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 40; ++c) EXPECT_EQ(run.attribute(r, c), colourAt(r, c)) << r << "," << c;

  const TextScreen& screen = run.cw.screen;
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.printAttribute(), 0x15);  // magenta on blue for the text that follows
  // Clearing uses the same colours as printing, so a later clear keeps the blue background.
  EXPECT_EQ(screen.clearAttribute(), 0x15);
}

}  // namespace
}  // namespace tupix
