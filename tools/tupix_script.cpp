// tupix-script: checks an introduction script ("DATA") the way the viewer will read it, and
// renders its pages.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "flow/run.h"
#include "flow/script.h"
#include "host/escaped.h"
#include "host/headless/headless_host.h"
#include "host/key_names.h"
#include "host/recorder.h"
#include "script_check.h"

namespace tupix {
namespace {

const char* const kUsage =
    "usage: tupix-script [--pages DIR] FILE\n"
    "Checks an introduction script by running the courseware's viewer on it, paging with \"+\"\n"
    "and \"-\" from every page it reaches: every line's kind and code, where the pages wait,\n"
    "every line that would end the program, text runs that scroll the text area, back paging\n"
    "into a page, the places of the animated scene and of the end, the lines no page reaches,\n"
    "and the string space it takes.\n"
    "  --pages DIR   also run the courseware in FILE's folder headless, paging with \"+\" to\n"
    "                the end, and write a screen dump (PNG and text) of every wait into DIR\n"
    "Exit status: 0 no findings, 1 findings, 2 the file could not be read, the pages could not\n"
    "be written, or a bad command.\n";

int renderPages(const std::filesystem::path& script, const std::filesystem::path& out,
                std::size_t pages) {
  // The courseware's folder, with this file standing in as its DATA.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tupix-script-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::path source = std::filesystem::absolute(script).parent_path();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(source, ignored)) {
    std::string name = entry.path().filename().string();
    bool isData = name.size() == 4 && std::toupper(name[0]) == 'D' &&
                  std::toupper(name[1]) == 'A' && std::toupper(name[2]) == 'T' &&
                  std::toupper(name[3]) == 'A';
    if (!isData) std::filesystem::create_symlink(entry.path(), folder / name, ignored);
  }
  std::filesystem::create_symlink(std::filesystem::absolute(script), folder / "DATA");

  Recorder recorder([](std::string_view text) {
    std::fprintf(stderr, "tupix-script: %.*s\n", static_cast<int>(text.size()), text.data());
  });
  std::string error;
  if (!recorder.setDumpFolder(out, error)) {
    std::fprintf(stderr, "tupix-script: %s\n", error.c_str());
    std::filesystem::remove_all(folder);
    return 2;
  }
  std::vector<KeyToken> keys(pages + 1, KeyToken{*keystrokeForName("+")});
  HeadlessHost host(keys, 2000, recorder);
  Machine machine(host, folder);
  ProgramEnd end;
  {
    Courseware cw(machine);
    end = runCourseware(cw);
  }
  std::filesystem::remove_all(folder);
  std::printf("pages: %d screen dumps in %s", recorder.dumpCount(), out.c_str());
  if (end.kind == ProgramEnd::Kind::Fatal)
    std::printf(" (the run ended with \"%s\")", end.message.c_str());
  std::printf("\n");
  if (recorder.failed()) return 2;
  return end.kind == ProgramEnd::Kind::Fatal ? 1 : 0;
}

int run(int argc, char** argv) {
  std::optional<std::filesystem::path> pagesFolder;
  std::optional<std::filesystem::path> file;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--pages" && i + 1 < argc) {
      pagesFolder = argv[++i];
    } else if (argument.rfind("--pages=", 0) == 0) {
      pagesFolder = argument.substr(8);
    } else if (argument.rfind("--", 0) == 0 || file) {
      std::fprintf(stderr, "tupix-script: %s: unknown or extra argument\n%s",
                   escaped(argument).c_str(), kUsage);
      return 2;
    } else {
      file = argument;
    }
  }
  if (!file) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream in(*file, std::ios::binary);
  std::string bytes;
  if (in.is_open())
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "tupix-script: cannot read %s: %s\n", escaped(file->string()).c_str(),
                 std::strerror(errno));
    return 2;
  }
  ScriptCheck check = checkScript(bytes, stdout);
  int status = check.findings == 0 ? 0 : 1;
  if (pagesFolder) {
    int rendered = renderPages(*file, *pagesFolder, check.pages);
    if (rendered != 0) status = std::max(status, rendered);
  }
  return status;
}

}  // namespace
}  // namespace tupix

int main(int argc, char** argv) {
  return tupix::run(argc, argv);
}
