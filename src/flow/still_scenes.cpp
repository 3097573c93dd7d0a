#include <span>
#include <string_view>

#include "flow/scenes.h"
#include "services/pictures.h"

namespace tupix {

namespace {

// A name written over a picture; the last label of a scene also hides the cursor.
struct Label {
  int row;
  int column;
  std::string_view text;
};

struct PictureScene {
  int background;
  int palette;
  ImageBuffer Pictures::*image;
  PutAction action;
  std::span<const Label> labels;
};

constexpr Label kCartLabelsA[] = {
    {7, 28, "Iron"}, {6, 18, " Nickel"}, {8, 18, " Oxygen"}, {14, 18, "Krypton"}};
constexpr Label kCartLabelsB[] = {{14, 18, "Chromium"}, {7, 18, "Yttrium"}, {7, 26, " Xenon "}};

constexpr PictureScene kSpaceScene{0, 1, &Pictures::spaceImage, PutAction::Pset, {}};
constexpr PictureScene kCartSceneA{1, 2, &Pictures::cartImage, PutAction::Pset, kCartLabelsA};
constexpr PictureScene kCartSceneB{0, 1, &Pictures::cartImage, PutAction::Pset, kCartLabelsB};
constexpr PictureScene kThim2Scene{1, 1, &Pictures::thim2Image, PutAction::Xor, {}};

void showPictureScene(Courseware& cw, const PictureScene& scene) {
  cw.screen.setScreen(1);
  cw.screen.setColors(scene.background, scene.palette);
  putImage(cw.machine, 0, 0, cw.pictures.*scene.image, scene.action);
  for (std::size_t i = 0; i < scene.labels.size(); ++i) {
    const Label& label = scene.labels[i];
    if (i + 1 == scene.labels.size())
      cw.screen.locate(label.row, label.column, 0);
    else
      cw.screen.locate(label.row, label.column);
    cw.screen.printLine(label.text);
  }
}

// The element cube: rows of pieces, each in its own foreground colour, on blue.
constexpr int kFrameColour = 6;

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

void showSpaceScene(Courseware& cw) {
  showPictureScene(cw, kSpaceScene);
}

void showCartSceneA(Courseware& cw) {
  showPictureScene(cw, kCartSceneA);
}

void showCartSceneB(Courseware& cw) {
  showPictureScene(cw, kCartSceneB);
}

void showThim2Scene(Courseware& cw) {
  showPictureScene(cw, kThim2Scene);
}

void showElementCube(Courseware& cw) {
  TextScreen& screen = cw.screen;
  screen.setScreen(0);
  screen.setWidth(40);
  screen.setColors(kFrameColour, 1);
  screen.clearScreen();
  screen.locate(1, 10, 0);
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
