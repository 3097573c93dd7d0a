// tupix-script: checks an introduction script ("DATA") the way the viewer will read it, and
// renders its pages.
#include <unistd.h>

#include <algorithm>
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
#include "host/cli/fatal_echo.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_names.h"
#include "host/record/output_file.h"
#include "host/record/recorder.h"
#include "host/text/escaped.h"
#include "machine/dos.h"
#include "script_check.h"
#include "script_format.h"
#include "script_options.h"
#include "tool_host.h"

namespace tupix {
namespace {

// Runs the courseware on `script` and leaves the screen dumps in `out`. Returns 0 for a run that
// ended normally, 1 for one that ended fatally, and 2 when the dumps could not be set up or
// written.
int renderPages(const std::filesystem::path& script, const std::filesystem::path& out,
                std::size_t pages) {
  // The courseware's folder, with this file standing in as its DATA.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tupix-script-" + std::to_string(::getpid()));
  // The process id may have been used before: links left under the same name would make the new
  // ones fail.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Made absolute first, because a bare file name has an empty parent path.
  std::filesystem::path source = std::filesystem::absolute(script).parent_path();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(source, ignored)) {
    std::string name = entry.path().filename().string();
    // The folder's own DATA is left out to free the name for the script's link below. An entry
    // that cannot be linked is skipped without a message.
    if (!sameDosName(name, "DATA"))
      std::filesystem::create_symlink(entry.path(), folder / name, ignored);
  }
  // A relative target would be looked up from the temporary folder, not from the current one,
  // hence the absolute path. Unlike the links above, a failure here throws, as there would be no
  // script to run.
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
  // One "+" for each page and one more: 3 pages give 4 keys.
  std::vector<KeyToken> keys(pages + 1, KeyToken{*keystrokeForName("+")});
  ToolHost host(keys, 2000, recorder);
  Machine machine(host, folder);
  ProgramEnd end;
  {
    // The inner block destroys the courseware before its folder is removed; `end` is declared
    // outside it to outlive it. The adviser gets both the temporary folder and the real one, and
    // has to be set before the run starts.
    Courseware cw(machine);
    cw.platform.setAdviser(folderAdviser(folder, source));
    end = runCourseware(cw);
  }
  std::filesystem::remove_all(folder);
  std::printf("pages: %d screen dumps in %s", recorder.dumpCount(), out.c_str());
  if (end.kind == ProgramEnd::Kind::Fatal)
    std::printf(" (the run ended with \"%s\")", end.message.c_str());
  std::printf("\n");
  if (!end.advice.empty()) std::printf("%s\n", end.advice.c_str());
  // Tested before the fatal end, so a run with both troubles returns 2, not 1.
  if (recorder.failed()) return 2;
  return end.kind == ProgramEnd::Kind::Fatal ? 1 : 0;
}

// Writes the script in the form the viewer reads to `out`, whole or not at all, and says what
// it changed and which characters it could not convert, by line. The input is never written.
int convert(const std::filesystem::path& file, std::string_view bytes,
            const std::filesystem::path& out) {
  std::error_code ignored;
  // Comparing the paths catches the same spelling; equivalent() catches another spelling or a link
  // to the same file. When `out` does not exist yet, equivalent() reports an error and returns
  // false, and the conversion goes on.
  if (out == file || std::filesystem::equivalent(file, out, ignored)) {
    std::fprintf(stderr, "tupix-script: %s is the file to convert: name another file to write\n",
                 escaped(out.string()).c_str());
    return 2;
  }
  ScriptConversion conversion = convertScript(bytes);
  std::string error;
  if (!writeWholeFile(out, conversion.bytes.data(), conversion.bytes.size(), error)) {
    std::fprintf(stderr, "tupix-script: %s\n", error.c_str());
    return 2;
  }
  std::printf("%s written: %zu line end%s made CR LF, %zu character%s put in code page 437%s\n",
              escaped(out.string()).c_str(), conversion.lineEndsChanged,
              conversion.lineEndsChanged == 1 ? "" : "s", conversion.charactersConverted,
              conversion.charactersConverted == 1 ? "" : "s",
              conversion.byteOrderMarkDropped ? ", the UTF-8 byte order mark dropped" : "");
  const std::vector<UnconvertedCharacter>& missing = conversion.unconverted;
  if (missing.empty()) return 0;
  std::printf(
      "%zu character%s without a code page 437 form, written as \"?\" (put characters of "
      "code page 437 in their place):\n",
      missing.size(), missing.size() == 1 ? "" : "s");
  for (std::size_t i = 0; i < missing.size(); ++i) {
    bool first = i == 0 || missing[i - 1].line != missing[i].line;
    bool last = i + 1 == missing.size() || missing[i + 1].line != missing[i].line;
    if (first) std::printf("  line %zu: ", missing[i].line);
    std::printf("%s%s", describeCharacter(missing[i].character).c_str(), last ? "\n" : ", ");
  }
  // The file has been written by now; 1 tells the caller that it contains "?" in place of some
  // characters.
  return 1;
}

int run(int argc, char** argv) {
  int status = 0;
  std::optional<ScriptToolOptions> options =
      readScriptToolCommandLine({argv + 1, argv + argc}, status);
  if (!options) return status;
  std::optional<std::filesystem::path> pagesFolder = options->pagesFolder;
  std::optional<std::filesystem::path> file = options->file;
  // Binary, so that the line ends reach the check and the conversion as they are in the file. An
  // empty file is not an error here.
  std::ifstream in(*file, std::ios::binary);
  std::string bytes;
  if (in.is_open())
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "tupix-script: cannot read %s: %s\n", escaped(file->string()).c_str(),
                 std::strerror(errno));
    return 2;
  }
  // A conversion ends the run: the script is not checked and no pages are rendered, even if a
  // pages folder was given.
  if (options->convertTo) return convert(*file, bytes, *options->convertTo);
  ScriptCheck check = checkScript(bytes, stdout);
  if (!check.error.empty()) {
    std::fprintf(stderr, "tupix-script: %s\n", check.error.c_str());
    return 2;
  }
  status = check.findings == 0 ? 0 : 1;
  // Pages are rendered even when the check had findings. The worse status wins: findings (1) and
  // failed dumps (2) give 2, while a good rendering leaves the 1 in place.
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
