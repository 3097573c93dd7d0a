#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "machine/machine.h"
#include "services/keyboard.h"
#include "services/music.h"
#include "services/pictures.h"
#include "services/platform.h"
#include "services/text_screen.h"

namespace tupix {

struct Caption {
  std::string text;
  int column = 0;
};

// One run of the courseware: the services it draws and reads with, and its program-wide
// variables, which start at 0 or empty as at launch.
struct Courseware {
  explicit Courseware(Machine& pc)
      : machine(pc), screen(pc), keyboard(pc, screen), music(pc), platform(pc, screen, keyboard) {
    platform.setMusicStop([this] { music.stopAll(); });
    screen.setBell([this] { music.startTone(800, 128); });
  }
  Courseware(const Courseware&) = delete;
  Courseware& operator=(const Courseware&) = delete;

  Machine& machine;
  TextScreen screen;
  Keyboard keyboard;
  MusicPlayer music;
  Platform platform;

  // The introduction: the script's lines (entry 0 stays empty), its open file, and the
  // viewer's position and keys.
  static constexpr int kScriptEntries = 501;
  std::array<std::string, kScriptEntries> scriptLines;
  int scriptFile = -1;
  std::int16_t scriptPos = 0;
  std::string pageKey;
  std::string animationKey;
  // Told each script entry the viewer reads, for tools that map what a script's pages reach;
  // empty in a run of the program.
  std::function<void(int entry)> scriptReadWatch;

  // The script entry the viewer reads at `index`, told to scriptReadWatch; nothing past the
  // table.
  const std::string* readScriptEntry(int index) const {
    if (index < 0 || index >= kScriptEntries) return nullptr;
    if (scriptReadWatch) scriptReadWatch(index);
    return &scriptLines[static_cast<std::size_t>(index)];
  }

  // The eleven pictures, read once at start-up.
  Pictures pictures;

  std::string enterGlyph;
  std::array<Caption, 4> captionTable;
  std::array<std::string, 3> moduleNames;
  int menuSelection = 0;
};

}  // namespace tupix
