#pragma once

#include <array>
#include <string>

#include "machine/machine.h"
#include "services/keyboard.h"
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
      : machine(pc), screen(pc), keyboard(pc, screen), platform(pc, screen, keyboard) {}

  Machine& machine;
  TextScreen screen;
  Keyboard keyboard;
  Platform platform;

  std::string enterGlyph;
  std::array<Caption, 4> captionTable;
  std::array<std::string, 3> moduleNames;
  int menuSelection = 0;
};

}  // namespace tupix
