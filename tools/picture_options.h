#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tupix {

// The command line of tupix-picture.
struct PictureToolOptions {
  std::optional<std::string> forName;  // as given: whether it names a picture is the tool's call
  std::optional<int> palette;          // 0 or 1
  std::optional<int> background;       // 0-15
  std::string input;
  std::string output;
};

// Reads tupix-picture's command line (without the program's name). --help and --version are
// answered here, and so is a refused command line (a line on standard error, or the usage):
// nullopt then, with the status to exit with.
std::optional<PictureToolOptions> readPictureToolCommandLine(
    const std::vector<std::string>& arguments, int& status);

extern const char* const kPictureToolUsage;

}  // namespace tupix
