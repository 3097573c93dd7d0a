/*
 * Goes through the listed courseware files, turns each into one line of text with a standing,
 * prints it, and ends with a summary. Scripts, pictures and modules are examined in different
 * ways, but share the wording helpers, so presence, letter case and damage read alike for all
 * three. The helpers only build lines; checkFolder alone prints to `out`, counts the standings and
 * derives the return value from the counts.
 */
#include "folder_check.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/courseware/courseware_files.h"
#include "host/courseware/file_check.h"
#include "host/modules/module_policy.h"
#include "script_check.h"

namespace tupix {

namespace fs = std::filesystem;

namespace {

// What one line says about a file, and how the courseware stands with it so.
struct FileLine {
  // Each standing but Fine makes checkFolder return 1. ToLookAt is for a file that is present but
  // has script findings, or is a host program that this run does not allow.
  enum class Standing { Fine, Missing, Damaged, ToLookAt };
  std::string text;
  Standing standing = Standing::Fine;
  std::vector<std::string> more;  // lines under it (the script's findings)
};
using Standing = FileLine::Standing;

std::string foundAs(const FileVerdict& verdict) {
  return verdict.state == FileVerdict::State::OtherCase
             ? " as " + verdict.onDisk + " (letter case does not matter)"
             : std::string();
}

// A file found in another letter case takes the default branch: the text mentions the name on
// disk, but the standing stays Fine.
FileLine verdictLine(const FileVerdict& verdict) {
  switch (verdict.state) {
    case FileVerdict::State::Missing:
      return {"missing", Standing::Missing, {}};
    case FileVerdict::State::Damaged:
      return {"damaged" + foundAs(verdict) + ": " + verdict.detail, Standing::Damaged, {}};
    default:
      return {"present" + foundAs(verdict) +
                  (verdict.detail.empty() ? std::string() : "; " + verdict.detail),
              Standing::Fine,
              {}};
  }
}

FileLine scriptLine(const fs::path& folder, const std::string& name) {
  FileVerdict verdict = findCoursewareFile(folder, name);
  if (!verdict.found()) return verdictLine(verdict);
  // Opens the name found on disk, because the listed one may differ in letter case and would not
  // open on a case-sensitive file system.
  std::ifstream in(folder / verdict.onDisk, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  // A stream that did not open yields an empty string, so without this test an unreadable file
  // would be checked as an empty script.
  if (!in.is_open() || in.bad()) {
    verdict.state = FileVerdict::State::Damaged;
    verdict.detail = "it cannot be read";
    return verdictLine(verdict);
  }
  // The checker's full report goes nowhere: its findings are what this line tells.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> report(std::tmpfile(), std::fclose);
  // A script that could not be checked, here or through `check.error` below, keeps the standing
  // Fine: the text says so, but the return value does not change.
  if (!report)
    return {"present" + foundAs(verdict) + "; not checked (no scratch file)", Standing::Fine, {}};
  ScriptCheck check = checkScript(bytes, report.get());
  if (!check.error.empty())
    return {
        "present" + foundAs(verdict) + "; not checked (" + check.error + ")", Standing::Fine, {}};
  FileLine line;
  line.more = check.findingTexts;
  const std::string found = std::to_string(check.findings) +
                            (check.findings == 1 ? " finding" : " findings") + " of tupix-script";
  // Tested before the findings, since a script that stops while loading can have findings too and
  // would otherwise only count as to look at.
  if (!check.startedUp) {
    line.text = "damaged" + foundAs(verdict) + ": the program stops while loading it; " + found;
    line.standing = Standing::Damaged;
  } else if (check.findings > 0) {
    line.text = verdictLine(verdict).text + "; a script of " + std::to_string(check.pages) +
                " pages, with " + found;
    line.standing = Standing::ToLookAt;
  } else {
    line.text = verdictLine(verdict).text + "; a script of " + std::to_string(check.pages) +
                " pages, in which tupix-script finds nothing";
  }
  return line;
}

FileLine moduleLine(const fs::path& folder, const std::string& name, bool nativeModules) {
  FileVerdict verdict = checkModuleFile(folder, name, isHostProgram);
  FileLine line = verdictLine(verdict);
  if (verdict.hostProgram) {
    line.text += nativeModules ? ", which runs as --native-modules allows"
                               : ", which runs only with --native-modules";
    if (!nativeModules) line.standing = Standing::ToLookAt;
  }
  return line;
}

}  // namespace

int checkFolder(const fs::path& folder, bool nativeModules, std::FILE* out) {
  std::size_t files = 0, missing = 0, damaged = 0, toLookAt = 0;
  for (const CoursewareFile& file : coursewareFiles()) {
    FileLine line;
    switch (file.kind) {
      case CoursewareFile::Kind::Script:
        line = scriptLine(folder, file.name);
        break;
      case CoursewareFile::Kind::Picture:
        // Every name listed as a picture must have a slot, as the result is dereferenced directly.
        line = verdictLine(checkPictureFile(folder, *pictureFileSlot(file.name)));
        break;
      case CoursewareFile::Kind::Module:
        line = moduleLine(folder, file.name, nativeModules);
        break;
    }
    ++files;
    // Each comparison adds 0 or 1, and a line has one standing, so a file raises at most one of
    // the three counters.
    missing += line.standing == Standing::Missing;
    damaged += line.standing == Standing::Damaged;
    toLookAt += line.standing == Standing::ToLookAt;
    std::fprintf(out, "%-10s %s\n", file.name.c_str(), line.text.c_str());
    for (const std::string& more : line.more) std::fprintf(out, "%-10s   %s\n", "", more.c_str());
  }
  if (missing + damaged + toLookAt == 0) {
    std::fprintf(out, "%zu files, all fine: the courseware would run\n", files);
    return 0;
  }
  std::string problems;
  // Zero counts are left out: 2 missing, 0 damaged and 1 to look at give "2 missing, 1 to look
  // at".
  auto add = [&problems](std::size_t count, const char* what) {
    if (count == 0) return;
    problems += (problems.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  };
  add(missing, "missing");
  add(damaged, "damaged");
  add(toLookAt, "to look at");
  std::fprintf(out, "%zu files: %s\n", files, problems.c_str());
  // `files` is above zero here, because an empty list has no problems and has already returned 0.
  if (missing == files)
    std::fprintf(out, "no courseware here: the demo courseware runs with tupix-demo\n");
  return 1;
}

}  // namespace tupix
