#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/pictures.h"

namespace tupix {

// What a code line of the script does.
enum class SceneKind {
  Picture,      // a picture at the top left, names written over it
  Animation,    // the eight frames in a loop with the script's next eight lines under them
  ElementCube,  // the text-art cube
  End,          // ends the introduction
  SkipLine,     // blanks the text area and passes over the next line
};

// A name written over a picture; the last label of a scene also hides the cursor.
struct SceneLabel {
  int row;
  int column;
  std::string_view text;
};

struct Scene {
  int code = 0;
  std::string_view name;
  SceneKind kind = SceneKind::End;
  std::string_view picture;  // the file shown: the first of `frames` files of kPictureFiles
  int frames = 0;
  std::int16_t x = 0, y = 0;  // where it is drawn
  // The colours the scene selects, as given to the colour statement: the palette's low bit
  // chooses it, and a background of 8-15 also lightens the palette.
  int background = 0, palette = 0;
  PutAction action = PutAction::Pset;
  std::span<const SceneLabel> labels = {};
};

inline constexpr SceneLabel kChartLabelsA[] = {
    {7, 28, "Iron"}, {6, 18, " Nickel"}, {8, 18, " Oxygen"}, {14, 18, "Krypton"}};
inline constexpr SceneLabel kChartLabelsB[] = {
    {14, 18, "Chromium"}, {7, 18, "Yttrium"}, {7, 26, " Xenon "}};

inline constexpr std::array<Scene, 9> kScenes = {{
    {.code = 1,
     .name = "space scene",
     .kind = SceneKind::Picture,
     .picture = "SPACE.dat",
     .frames = 1,
     .background = 0,
     .palette = 1},
    {.code = 2,
     .name = "chart scene A",
     .kind = SceneKind::Picture,
     .picture = "CART.DAT",
     .frames = 1,
     .background = 1,
     .palette = 0,
     .labels = kChartLabelsA},
    {.code = 3,
     .name = "chart scene B",
     .kind = SceneKind::Picture,
     .picture = "CART.DAT",
     .frames = 1,
     .background = 0,
     .palette = 1,
     .labels = kChartLabelsB},
    {.code = 4,
     .name = "atom scene",
     .kind = SceneKind::Picture,
     .picture = "THIM2.B",
     .frames = 1,
     .background = 1,
     .palette = 1,
     .action = PutAction::Xor},
    // The palette argument 2 selects palette 0, as its low bit is clear.
    {.code = 5,
     .name = "animated scene",
     .kind = SceneKind::Animation,
     .picture = "B1.DAT",
     .frames = 8,
     .x = 130,
     .y = 40,
     .background = 1,
     .palette = 2},
    {.code = 6, .name = "element cube", .kind = SceneKind::ElementCube, .picture = {}},
    {.code = 7, .name = "end", .kind = SceneKind::End, .picture = {}},
    {.code = 8, .name = "blank text area", .kind = SceneKind::SkipLine, .picture = {}},
    {.code = 9, .name = "blank text area", .kind = SceneKind::SkipLine, .picture = {}},
}};

// The scene of a code, or nothing for a code that does nothing.
const Scene* sceneFor(int code);

// The first scene that shows a picture file, for the colours it is seen in.
const Scene* sceneShowing(std::string_view pictureFile);

// The file of frame k (1 to scene.frames) of a scene.
std::string_view sceneFrameFile(const Scene& scene, int k);

}  // namespace tupix
