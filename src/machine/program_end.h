#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace tupix {

// How a host starts a module program file that the hand-over found.
struct ModuleRoute {
  enum class Kind {
    Native,       // a program of the host itself: it replaces this one
    ThisProgram,  // the DOS original of this very program: this program starts again natively
    DosEmulator,  // a DOS program, run by `emulator`
    Unstartable,  // a program this host may not or cannot run; `why` tells the user
    NotAProgram,  // neither: DOS's loader would answer "Error in EXE file"
  };
  Kind kind = Kind::NotAProgram;
  std::filesystem::path emulator;
  std::string why;
};

// The operations that never return (exit, hand-over, fatal error, the host's idle limit) throw
// this value; the run's one catch turns it into the end-of-program work. It deliberately does
// not derive from std::exception so that nothing else catches it by accident.
struct ProgramEnd {
  enum class Kind { Exit, Fatal, HandOver, Idle };

  // The ways a run ends.
  static ProgramEnd exit(int status) {
    ProgramEnd end;
    end.status = status;
    return end;
  }
  static ProgramEnd fatal(int status, std::string message, std::uint16_t segment,
                          std::uint16_t offset, std::string file = {}) {
    ProgramEnd end;
    end.kind = Kind::Fatal;
    end.status = status;
    end.message = std::move(message);
    end.segment = segment;
    end.offset = offset;
    end.file = std::move(file);
    return end;
  }
  // The module file `path` as found; its name is what the trace and the screen show.
  static ProgramEnd handOver(std::filesystem::path path) {
    ProgramEnd end;
    end.kind = Kind::HandOver;
    end.moduleName = path.filename().string();
    end.modulePath = std::move(path);
    end.module.kind = ModuleRoute::Kind::Native;
    return end;
  }
  static ProgramEnd idle() {
    ProgramEnd end;
    end.kind = Kind::Idle;
    return end;
  }

  Kind kind = Kind::Exit;
  int status = 0;

  // Fatal: the report's message and location.
  std::string message;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  // The report as the screen shows it: "File not found at address 0A1C:02E4".
  std::string report() const {
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", segment, offset);
    return message + " at address " + location;
  }
  // The courseware's file the failing operation was about, as the program names it ("DATA",
  // "B3.DAT", "NUMO.EXE"), and for a script line the entry it was reading; empty and 0 when
  // no file is at fault. The screen never shows them: they are for the host's advice.
  std::string file;
  int scriptEntry = 0;

  // For the person running the program, beside the screen: what is wrong and what to do
  // ("B3.DAT is missing from ~/chemistry: ..."). Filled in before the host's `ended` when the
  // run was given an adviser (Platform::setAdviser); empty when there is nothing to add.
  std::string advice;

  // HandOver: the module file as found in the current directory, and how it is started once
  // this program is gone (a DOS program shorter than its header, as NotAProgram: "Error in EXE
  // file" after the end-of-program work). Never Unstartable: that ends in a fatal error.
  ModuleRoute module;
  std::string moduleName;
  std::filesystem::path modulePath;
};

}  // namespace tupix
