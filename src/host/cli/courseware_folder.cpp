/*
 * Makes a named courseware folder the working directory of the process. enterCoursewareFolder
 * works on a copy of the options and hands it to the caller in its last step. argumentsInFolder
 * uses the absolute folder stored there, and the argument index beside it, to rebuild the command
 * line.
 */
#include "host/cli/courseware_folder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "host/text/escaped.h"

namespace tupix {

namespace {

std::string reason(int number) {
  return std::error_code(number, std::generic_category()).message();
}

}  // namespace

bool enterCoursewareFolder(Options& options, std::string& error) {
  if (!options.folder) return true;
  const std::string& folder = *options.folder;
  auto refuse = [&](int number) {
    error = "cannot run the courseware in " + escaped(folder) + ": " + reason(number) +
            " (see tupix --help)";
    return false;
  };
  std::error_code problem;
  Options absolute = options;
  // Must run before the chdir, because relative names resolve against the current directory:
  // started in /work, "--trace=log" becomes /work/log, not a file in the courseware folder.
  for (std::optional<std::string>* output :
       {&absolute.tracePath, &absolute.dumpFolder, &absolute.textPath, &absolute.wavPath}) {
    if (!*output) continue;
    **output = std::filesystem::absolute(**output, problem).string();
    if (problem) return refuse(problem.value());
  }
  // The folder is listed to find its files whatever their letter case.
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return refuse(errno);
  ::closedir(listing);
  if (::chdir(folder.c_str()) != 0) return refuse(errno);
  absolute.folder = std::filesystem::current_path(problem).string();
  if (problem) return refuse(problem.value());
  options = std::move(absolute);
  return true;
}

std::vector<std::string> argumentsInFolder(std::vector<std::string> arguments,
                                           const Options& options) {
  // folderArgument is 0 by default, so without the folder test the first argument would be
  // overwritten.
  if (options.folder && options.folderArgument < arguments.size())
    arguments[options.folderArgument] = *options.folder;
  return arguments;
}

}  // namespace tupix
