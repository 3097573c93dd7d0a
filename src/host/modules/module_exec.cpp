/*
 * Replaces the running process with another executable: a module, or this program again. Both
 * entry points build an argument list that starts with the program's name and pass it to one
 * helper, which comes back only with an error text.
 */
#include "host/modules/module_exec.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace tupix {

namespace {

std::string execute(const std::string& program, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // These pointers stay valid because `arguments` is this function's own copy and does not change
  // any more.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // A successful execve throws away unwritten stdio buffers, so they are flushed first.
  std::fflush(nullptr);
  ::execve(program.c_str(), argv.data(), environ);
  return "cannot start " + program + ": " + std::strerror(errno);
}

}  // namespace

std::string startModule(const ProgramEnd& end, const std::vector<std::string>& ownArguments) {
  std::error_code problem;
  std::filesystem::path module =
      std::filesystem::absolute(end.modulePath, problem).lexically_normal();
  if (problem) module = end.modulePath;

  std::vector<std::string> arguments = {module.string()};
  arguments.insert(arguments.end(), ownArguments.begin(), ownArguments.end());
  return execute(module.string(), std::move(arguments));
}

std::string restartThisProgram(const std::vector<std::string>& arguments) {
  // The running program's own file, whatever path or link it was started by.
  std::error_code problem;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", problem);
  // The link's text serves only as argv[0]; the exec below uses /proc/self/exe itself.
  std::vector<std::string> argv = {problem ? std::string("tupix") : self.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return execute("/proc/self/exe", std::move(argv));
}

}  // namespace tupix
