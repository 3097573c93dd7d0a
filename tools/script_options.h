#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tupix {

// The command line of tupix-script.
struct ScriptToolOptions {
  std::optional<std::string> pagesFolder;
  std::optional<std::string> convertTo;  // the file to write FILE's conversion to
  std::string file;
};

// Reads tupix-script's command line (without the program's name). --help and --version are
// answered here, and so is a refused command line (a line on standard error and the usage):
// nullopt then, with the status to exit with.
std::optional<ScriptToolOptions> readScriptToolCommandLine(
    const std::vector<std::string>& arguments, int& status);

extern const char* const kScriptToolUsage;

}  // namespace tupix
