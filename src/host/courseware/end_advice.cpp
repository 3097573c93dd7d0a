/*
 * Explains an end by looking at the folder again after the run. endAdvice first drops ends that no
 * file explains, then asks whether the folder holds courseware at all, and only then checks the
 * file named by the end. If that file passes, the explanation comes from the end's own entry,
 * status or message.
 */
#include "host/courseware/end_advice.h"

#include "host/courseware/courseware_files.h"
#include "machine/dos.h"
#include "services/fatal_error.h"

namespace tupix {

namespace {

// One script or picture file is enough. Modules do not count, so a folder with nothing but EXE
// files is not taken for courseware.
bool holdsCourseware(const std::filesystem::path& folder) {
  for (const CoursewareFile& file : coursewareFiles())
    if (file.kind != CoursewareFile::Kind::Module && findCoursewareFile(folder, file.name).found())
      return true;
  return false;
}

std::string scriptAdvice(const ProgramEnd& end, const std::string& in) {
  const std::string tool = "; tupix-script DATA shows how the program reads it";
  // An entry above 0 places the failure inside the script; otherwise the status is read as an
  // error code.
  if (end.scriptEntry > 0)
    return "DATA" + in + " stops the program at entry " + std::to_string(end.scriptEntry) +
           " with \"" + end.message + "\"" + tool;
  switch (static_cast<ErrorCode>(end.status)) {
    case ErrorCode::InputPastEnd:
      return "DATA" + in +
             " ends before its line \"*\", which ends the script (each line ends with a "
             "carriage return)" +
             tool;
    case ErrorCode::SubscriptOutOfRange:
      return "DATA" + in + " has more than 500 lines before its line \"*\"" + tool;
    default:
      return "DATA" + in + " could not be read (\"" + end.message +
             "\"): copy the folder again from where it came from";
  }
}

}  // namespace

std::string endAdvice(const ProgramEnd& end, const AdviceContext& context) {
  if (end.file.empty()) return {};
  const bool fatal = end.kind == ProgramEnd::Kind::Fatal;
  const bool notAProgram =
      end.kind == ProgramEnd::Kind::HandOver && end.module.kind == ModuleRoute::Kind::NotAProgram;
  if (!fatal && !notAProgram) return {};
  const std::string in = " in " + context.shown;
  const std::string list = "a courseware folder holds " + coursewareFileList();
  // Comes before the single file's check, so that a wrong folder is named as such instead of being
  // reported as one missing file.
  if (!holdsCourseware(context.folder))
    return context.shown + " holds no courseware: " + list + "; " + context.demo;

  FileVerdict verdict;
  const PictureFileSlot* picture = pictureFileSlot(end.file);
  // A name that is neither a picture nor DATA is checked as a module, which covers the target of a
  // hand-over.
  if (picture)
    verdict = checkPictureFile(context.folder, *picture);
  else if (sameDosName(end.file, "DATA"))
    verdict = findCoursewareFile(context.folder, end.file);
  else
    verdict = checkModuleFile(context.folder, end.file, context.isHostProgram);

  if (!verdict.found()) return end.file + " is missing from " + context.shown + ": " + list;
  if (verdict.state == FileVerdict::State::Damaged)
    return end.file + in + " is damaged: " + verdict.detail;
  // For DATA the lookup above tests only that the file exists, so faults in its content are
  // explained from the end.
  if (sameDosName(end.file, "DATA")) return scriptAdvice(end, in);
  // Found and sound now: it failed to read, or changed since.
  return end.file + in + " could not be read (\"" + end.message + "\")";
}

}  // namespace tupix
