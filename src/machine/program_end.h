#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace tupix {

// How a module program is started once this program is gone.
enum class ModuleKind {
  HostExecutable,  // replaced by execve
  DosProgram,      // handed to a DOS emulator
  ThisProgram,     // this program's own DOS original: this program starts again instead
  ExeError,        // "Error in EXE file" after the end-of-program work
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
                          std::uint16_t offset) {
    ProgramEnd end;
    end.kind = Kind::Fatal;
    end.status = status;
    end.message = std::move(message);
    end.segment = segment;
    end.offset = offset;
    return end;
  }
  // The module file `path` as found; its name is what the trace and the screen show.
  static ProgramEnd handOver(std::filesystem::path path) {
    ProgramEnd end;
    end.kind = Kind::HandOver;
    end.moduleName = path.filename().string();
    end.modulePath = std::move(path);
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

  // HandOver: the module file as found in the current directory.
  ModuleKind module = ModuleKind::HostExecutable;
  std::string moduleName;
  std::filesystem::path modulePath;
  std::filesystem::path emulator;  // DosProgram: the emulator to run it with
};

}  // namespace tupix
