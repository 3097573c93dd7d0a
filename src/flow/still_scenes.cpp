/*
 * Draws the still scenes: a picture with names printed over it, and a cube built from coloured
 * text. showScene chooses the routine by the scene's kind and passes animations on to
 * showAnimatedScene.
 */
#include <span>
#include <string_view>

#include "flow/scene_table.h"
#include "flow/scenes.h"
#include "services/pictures.h"

namespace tupix {

namespace {

// The element cube: rows of pieces, each in its own foreground colour, on blue.
constexpr int kFrameColour = 6;

// The colour defaults to that of the frame, so only the highlighted pieces name one.
struct Piece {
  std::string_view text;
  int colour = kFrameColour;
};

using CubeRow = std::span<const Piece>;

constexpr Piece kRow1[] = {{"*******************"}};
constexpr Piece kRow2[] = {{"         *       /*       /*"}};
constexpr Piece kRow3[] = {{"         *      / *      / *"}};
constexpr Piece kRow4[] = {{"         * "}, {" H ", 4}, {" /  * "}, {" Lr", 2}, {" /  *"}};
constexpr Piece kRow5[] = {{"         *    /   *    /   *"}};
constexpr Piece kRow6[] = {{"         *   /    *   /    *"}};
constexpr Piece kRow7[] = {{"         *  /     *  /     *"}};
constexpr Piece kRow8[] = {{"         * /   "}, {"1", 4}, {"  * / "}, {"103", 2}, {"  *"}};
constexpr Piece kRow9[] = {{"         */       */       *"}};
constexpr Piece kRow10[] = {{"         *******************"}};
constexpr CubeRow kCube[] = {kRow1, kRow2, kRow3, kRow4, kRow5, kRow6, kRow7, kRow8, kRow9, kRow10};

}  // namespace

void showPictureScene(Courseware& cw, const Scene& scene) {
  // The mode comes first because it decides what the colour arguments mean: background and palette
  // here, foreground and background in text mode.
  cw.screen.setScreen(1);
  cw.screen.setColors(scene.background, scene.palette);
  // Drawn before the labels, which would otherwise be covered by it.
  putImage(cw.machine, scene.x, scene.y, cw.pictures.file(scene.picture), scene.action);
  for (std::size_t i = 0; i < scene.labels.size(); ++i) {
    const SceneLabel& label = scene.labels[i];
    if (i + 1 == scene.labels.size())
      cw.screen.locate(label.row, label.column, 0);
    else
      cw.screen.locate(label.row, label.column);
    cw.screen.printLine(label.text);
  }
}

void showScene(Courseware& cw, const Scene& scene) {
  switch (scene.kind) {
    case SceneKind::Picture:
      showPictureScene(cw, scene);
      break;
    case SceneKind::Animation:
      showAnimatedScene(cw, scene);
      break;
    case SceneKind::ElementCube:
      showElementCube(cw);
      break;
    case SceneKind::End:
    case SceneKind::SkipLine:
      break;  // the viewer's own
  }
}

void showElementCube(Courseware& cw) {
  TextScreen& screen = cw.screen;
  screen.setScreen(0);
  screen.setWidth(40);
  screen.setColors(kFrameColour, 1);
  // Clearing after the colours are set spreads the blue background over the whole screen.
  screen.clearScreen();
  // Only the first row needs this column; the later rows start at column 1 and carry nine leading
  // spaces of their own.
  screen.locate(1, 10, 0);
  // Holds the colour last set, also from one row to the next, so that setColors is called only on
  // a change. Row 4 makes four calls: 4 for " H ", back to 6, 2 for " Lr", back to 6.
  int colour = kFrameColour;
  for (CubeRow row : kCube) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Only the foreground changes; the background stays blue.
      if (row[i].colour != colour) {
        colour = row[i].colour;
        screen.setColors(colour);
      }
      if (i + 1 == row.size())
        screen.printLine(row[i].text);
      else
        screen.print(row[i].text);
    }
  }
  // The text the viewer shows under the cube comes in magenta.
  screen.setColors(5, 1);
}

}  // namespace tupix
