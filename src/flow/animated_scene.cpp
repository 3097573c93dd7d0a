#include <array>
#include <string>
#include <string_view>

#include "flow/paging.h"
#include "flow/scenes.h"
#include "flow/viewer.h"
#include "services/pictures.h"

namespace tupix {

namespace {

constexpr int kShownLines = paging::kAnimationShownLines;

// One note a frame, on the first cycle only; each sets what it needs of the octave.
constexpr std::array<std::string_view, 8> kTuneNotes = {"o3c", "g",   "e-",   "b-",
                                                        "f",   "o4c", "o2b-", "o3f"};

// Entries past the table print nothing, like the unused entries inside it.
std::string_view scriptEntry(const Courseware& cw, int index) {
  const std::string* line = cw.readScriptEntry(index);
  return line ? std::string_view(*line) : std::string_view();
}

}  // namespace

void showAnimatedScene(Courseware& cw, const Scene& scene) {
  cw.screen.setScreen(1);
  cw.screen.setColors(scene.background, scene.palette);
  cw.music.play("t220msl8");
  cw.screen.locate(kTextAreaTop, 1);
  for (int i = 1; i <= kShownLines; ++i) cw.screen.print(scriptEntry(cw, cw.scriptPos + i));
  cw.keyboard.flushKeys();

  // The rests after the frames are the animation's only clock; the keyboard is looked at once
  // a cycle, before its first frame.
  bool firstCycle = true;
  std::string key;
  while ((key = cw.keyboard.pollKey()).empty()) {
    for (int k = 1; k <= scene.frames; ++k) {
      putImage(cw.machine, scene.x, scene.y, cw.pictures.file(sceneFrameFile(scene, k)),
               scene.action);
      cw.music.play("p8");
      if (firstCycle && k <= static_cast<int>(kTuneNotes.size()))
        cw.music.play(kTuneNotes[static_cast<std::size_t>(k - 1)]);
    }
    firstCycle = false;
  }

  cw.animationKey = key;
  cw.scriptPos = static_cast<std::int16_t>(cw.scriptPos + kShownLines);
  cw.pageKey = kTextShownMarker;
}

}  // namespace tupix
