/*
 * Builds an argument list for the module or its emulator and hands the process over with execve,
 * keeping the environment.
 */
#include "host/module_exec.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace tupix {

std::string startModule(const ProgramEnd& end, const std::vector<std::string>& ownArguments) {
  std::error_code problem;
  std::filesystem::path module =
      std::filesystem::absolute(end.modulePath, problem).lexically_normal();
  if (problem) module = end.modulePath;

  std::vector<std::string> arguments;
  std::string program;
  if (end.module == ModuleKind::DosProgram) {
    program = end.emulator.string();
    arguments = {program, module.string()};
  } else {
    program = module.string();
    arguments.push_back(program);
    arguments.insert(arguments.end(), ownArguments.begin(), ownArguments.end());
  }
  // These pointers reach into `arguments`, which must not change from here on; execve needs the
  // closing null.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A successful execve discards stdio's buffers, so output still in them would be lost.
  std::fflush(nullptr);
  ::execve(program.c_str(), argv.data(), environ);
  return "cannot start " + program + ": " + std::strerror(errno);
}

}  // namespace tupix
