#pragma once

#include <filesystem>
#include <string>

#include "host/courseware/file_check.h"
#include "machine/program_end.h"

namespace tupix {

// What a host knows of the courseware folder, to tell people what is wrong with it.
struct AdviceContext {
  std::filesystem::path folder;  // where the program reads it
  std::string shown;             // as people know it: "~/chemistry"
  std::string demo;              // where the demo courseware is: "run tupix-demo ..."
  HostProgramTest isHostProgram;
};

// One sentence, beside the screen's own report, that names the file a run ended on and says
// what is wrong with it and what to do: "B3.DAT is missing from ~/chemistry: a courseware
// folder holds ...". Empty for an end that no file of the folder is at fault for.
std::string endAdvice(const ProgramEnd& end, const AdviceContext& context);

}  // namespace tupix
