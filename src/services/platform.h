#pragma once

#include <functional>
#include <string>

#include "machine/machine.h"
#include "machine/program_end.h"
#include "services/keyboard.h"
#include "services/text_screen.h"

namespace tupix {

// What the platform does around the program: the preparation of the machine at start, and at
// the end the fatal error report and the end-of-program work.
class Platform {
 public:
  Platform(Machine& machine, TextScreen& screen, Keyboard& keyboard);

  // Runs when the program stops: silences the speaker.
  void setMusicStop(std::function<void()> stop) { stopMusic_ = std::move(stop); }

  // Says, for the person running the program, what is wrong and what to do when a run ends
  // (ProgramEnd::advice); given by the host, which knows the folder and where to send it.
  using Adviser = std::function<std::string(const ProgramEnd&)>;
  void setAdviser(Adviser adviser) { adviser_ = std::move(adviser); }

  void prepare();

  // Ends the run the way `end` asks: report, end-of-program work, final dump and trace.
  // Returns what remains for the process to do: exit with a status, or start a module.
  ProgramEnd finish(const ProgramEnd& end);

  // Line end, files closed, key line off, start mode back (unless `restoreMode` is false),
  // music off, standard cursor, vectors back.
  void endOfProgram(bool restoreMode);

 private:
  void reportFatal(const ProgramEnd& end);
  void traceExit(int status);

  Machine& machine_;
  TextScreen& screen_;
  Keyboard& keyboard_;
  std::function<void()> stopMusic_;
  Adviser adviser_;
};

}  // namespace tupix
