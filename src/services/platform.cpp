#include "services/platform.h"

namespace tupix {

Platform::Platform(Machine& machine, TextScreen& screen, Keyboard& keyboard)
    : machine_(machine), screen_(screen), keyboard_(keyboard) {}

void Platform::prepare() {
  machine_.host().start(machine_.cga);
  screen_.prepare();
  keyboard_.prepare();
  // Its own Ctrl-Break handler is in place until the program makes the key inert.
  machine_.vectors.ctrlBreakInert = false;
}

void Platform::endOfProgram(bool restoreMode) {
  screen_.lineEnd();
  machine_.dos.closeAll();
  screen_.setKeyLine(false);
  if (restoreMode) screen_.restoreStartMode();
  if (stopMusic_) stopMusic_();
  screen_.showStandardCursor();
  // Ctrl-Break gets its vector back; Print-Screen's was never saved and stays inert.
  machine_.vectors.ctrlBreakInert = false;
}

void Platform::reportFatal(const ProgramEnd& end) {
  screen_.lineEnd();
  screen_.write(end.report());
  screen_.lineEnd();
  machine_.trace(trace::Fatal{end.message});
}

void Platform::traceExit(int status) {
  machine_.trace(trace::Exit{status});
}

ProgramEnd Platform::finish(const ProgramEnd& end) {
  ProgramEnd result = end;
  if (adviser_) result.advice = adviser_(end);
  switch (end.kind) {
    case ProgramEnd::Kind::Exit:
      endOfProgram(true);
      machine_.host().ended(machine_.cga, result);
      traceExit(end.status);
      break;
    case ProgramEnd::Kind::Fatal:
      reportFatal(end);
      endOfProgram(false);
      machine_.host().ended(machine_.cga, result);
      traceExit(end.status);
      break;
    case ProgramEnd::Kind::HandOver:
      endOfProgram(true);
      if (end.module.kind == ModuleRoute::Kind::NotAProgram) {
        // The loader has already overwritten this program; DOS reports and takes over.
        machine_.trace(trace::HandOver{end.moduleName});
        screen_.lineEnd();
        screen_.write("Error in EXE file");
        screen_.lineEnd();
        machine_.host().ended(machine_.cga, result);
        result.kind = ProgramEnd::Kind::Exit;
        result.status = 1;
        traceExit(1);
        break;
      }
      machine_.host().ended(machine_.cga, result);
      machine_.trace(trace::HandOver{end.moduleName});
      break;
    case ProgramEnd::Kind::Idle:
      // The host ends the run: no end-of-program work, but no sound outlives it either.
      if (stopMusic_) stopMusic_();
      machine_.trace(trace::Idle{});
      machine_.host().ended(machine_.cga, result);
      result.status = 0;
      traceExit(0);
      break;
  }
  return result;
}

}  // namespace tupix
