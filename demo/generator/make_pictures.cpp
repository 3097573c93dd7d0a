// Draws the demo courseware's eleven pictures and writes them as picture files:
//   make_pictures OUT_DIR [--preview DIR]
// With --preview it also writes PNGs of the pictures as their scenes show them, to look at
// while drawing; `tupix-script --pages` shows the pages themselves.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "flow/scene_table.h"
#include "host/record/output_file.h"
#include "pictures.h"
#include "preview.h"

namespace {

using namespace tupix::demo;
namespace fs = std::filesystem;

// The drawing that makes each picture file; frame k of the animation is drawn by k.
Canvas drawPicture(std::string_view file) {
  if (file == "SPACE.dat") return drawSpace();
  if (file == "CART.DAT") return drawChart();
  if (file == "THIM2.B") return drawAtom();
  return drawOrbitFrame(file[1] - '0');
}

PreviewScreen sceneScreen(const tupix::Scene& scene, int frame) {
  PreviewScreen screen;
  screen.put(drawPicture(tupix::sceneFrameFile(scene, frame)), scene.x, scene.y);
  for (const tupix::SceneLabel& label : scene.labels)
    screen.write(label.row, label.column, label.text);
  return screen;
}

bool preview(const fs::path& folder) {
  bool ok = true;
  for (const tupix::Scene& scene : tupix::kScenes) {
    for (int frame = 1; frame <= scene.frames; ++frame) {
      char name[32];
      std::snprintf(name, sizeof name, "scene%d_%d.png", scene.code, frame);
      ok &= sceneScreen(scene, frame).save(folder / name, scene.background, scene.palette, 3);
    }
  }
  // The eight frames side by side, four to a row, to compare them.
  PreviewScreen frames;
  for (int frame = 1; frame <= 8; ++frame)
    frames.put(drawOrbitFrame(frame), ((frame - 1) % 4) * 80 + 10, ((frame - 1) / 4) * 50 + 10);
  ok &= frames.save(folder / "frames.png", 1, 0, 3);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments[0].rfind("--", 0) == 0) {
    std::fputs("usage: make_pictures OUT_DIR [--preview DIR]\n", stderr);
    return 2;
  }
  fs::path out = arguments[0];
  std::error_code problem;
  fs::create_directories(out, problem);

  for (const tupix::PictureFileSlot& slot : tupix::kPictureFiles) {
    std::vector<std::uint8_t> file = pictureFile(drawPicture(slot.name));
    std::string error;
    if (!tupix::writeWholeFile(out / slot.name, file.data(), file.size(), error)) {
      std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
      return 1;
    }
  }

  fs::path previews;
  if (arguments.size() == 3 && arguments[1] == "--preview") previews = arguments[2];
  if (previews.empty()) return 0;
  fs::create_directories(previews, problem);
  if (!preview(previews)) {
    std::fputs("make_pictures: cannot write the previews\n", stderr);
    return 1;
  }
  return 0;
}
