// Draws the demo courseware's eleven pictures and writes them as picture files:
//   make_pictures OUT_DIR [--preview DIR [--script DATA]]
// With --preview it also writes PNGs of the pictures as their scenes show them, and with
// --script a PNG of every graphics page of that script, to look at while drawing.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "picture_file.h"
#include "pictures.h"
#include "preview.h"

namespace {

using namespace tupix::demo;
namespace fs = std::filesystem;

bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

struct Label {
  int row;
  int column;
  const char* text;
};

// How the scenes of the courseware show the pictures: position, background, palette and the
// element names written over the chart.
struct Scene {
  int code;
  int x, y;
  int background, palette;
  std::vector<Label> labels;
};

const Scene kScenes[] = {
    {1, 0, 0, 0, 1, {}},
    {2, 0, 0, 1, 0, {{7, 28, "Iron"}, {6, 18, " Nickel"}, {8, 18, " Oxygen"}, {14, 18, "Krypton"}}},
    {3, 0, 0, 0, 1, {{14, 18, "Chromium"}, {7, 18, "Yttrium"}, {7, 26, " Xenon "}}},
    {4, 0, 0, 1, 1, {}},
    {5, 130, 40, 1, 0, {}},
};

Canvas pictureFor(int code, int frame) {
  switch (code) {
    case 1:
      return drawSpace();
    case 2:
    case 3:
      return drawChart();
    case 4:
      return drawAtom();
    default:
      return drawOrbitFrame(frame);
  }
}

PreviewScreen sceneScreen(const Scene& scene, int frame) {
  PreviewScreen screen;
  screen.put(pictureFor(scene.code, frame), scene.x, scene.y);
  for (const Label& label : scene.labels) screen.write(label.row, label.column, label.text);
  return screen;
}

// The script's lines, and whether each is a text line (no number at its start).
struct ScriptLine {
  std::string text;
  int code;  // -1 for a text line
};

std::vector<ScriptLine> readScript(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<ScriptLine> lines{{"", -1}};  // entry 0 stays empty
  std::string text;
  while (std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text == "*") break;
    std::size_t start = text.find_first_not_of(' ');
    bool number =
        start != std::string::npos && std::isdigit(static_cast<unsigned char>(text[start]));
    lines.push_back({text, number ? std::atoi(text.c_str() + start) : -1});
  }
  return lines;
}

bool previewPages(const fs::path& script, const fs::path& folder) {
  std::vector<ScriptLine> lines = readScript(script);
  bool ok = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int code = lines[i].code;
    if (code < 1 || code > 5) continue;
    std::vector<std::string> run;
    std::size_t next = i + 1;
    if (code == 5) {
      for (; next <= i + 8 && next < lines.size(); ++next) run.push_back(lines[next].text);
    } else {
      for (; next < lines.size() && lines[next].code < 0; ++next) run.push_back(lines[next].text);
    }
    const Scene& scene = kScenes[code - 1];
    PreviewScreen screen = sceneScreen(scene, 8);
    screen.writeRun(run);
    char name[32];
    std::snprintf(name, sizeof name, "page_%02zu.png", i);
    ok &= screen.save(folder / name, scene.background, scene.palette, 3);
  }
  return ok;
}

bool preview(const fs::path& folder) {
  bool ok = true;
  for (const Scene& scene : kScenes) {
    int frames = scene.code == 5 ? 8 : 1;
    for (int frame = 1; frame <= frames; ++frame) {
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
    std::fputs("usage: make_pictures OUT_DIR [--preview DIR [--script DATA]]\n", stderr);
    return 2;
  }
  fs::path out = arguments[0];
  std::error_code problem;
  fs::create_directories(out, problem);

  struct Output {
    std::string name;
    Canvas canvas;
  };
  std::vector<Output> outputs;
  for (int frame = 1; frame <= 8; ++frame)
    outputs.push_back({"B" + std::to_string(frame) + ".DAT", drawOrbitFrame(frame)});
  outputs.push_back({"SPACE.dat", drawSpace()});
  outputs.push_back({"CART.DAT", drawChart()});
  outputs.push_back({"THIM2.B", drawAtom()});
  for (const Output& output : outputs) {
    if (!writeFile(out / output.name, encodePictureFile(output.canvas))) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", (out / output.name).c_str());
      return 1;
    }
  }

  fs::path previews, script;
  for (std::size_t i = 1; i + 1 < arguments.size(); i += 2) {
    if (arguments[i] == "--preview")
      previews = arguments[i + 1];
    else if (arguments[i] == "--script")
      script = arguments[i + 1];
  }
  if (previews.empty()) return 0;
  fs::create_directories(previews, problem);
  if (!preview(previews) || (!script.empty() && !previewPages(script, previews))) {
    std::fputs("make_pictures: cannot write the previews\n", stderr);
    return 1;
  }
  return 0;
}
