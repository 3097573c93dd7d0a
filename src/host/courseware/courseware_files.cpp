/*
 * Derives the courseware's file names from the picture table and the module names, so a change in
 * those tables reaches the list, the phrase for people and the name test alike. Only DATA is
 * written out here.
 */
#include "host/courseware/courseware_files.h"

#include "flow/menu.h"
#include "machine/dos.h"
#include "services/pictures.h"

namespace tupix {

std::vector<CoursewareFile> coursewareFiles() {
  std::vector<CoursewareFile> files{{"DATA", CoursewareFile::Kind::Script}};
  for (const PictureFileSlot& slot : kPictureFiles)
    files.push_back({std::string(slot.name), CoursewareFile::Kind::Picture});
  for (std::string_view module : kModuleNames)
    files.push_back({std::string(module) + ".EXE", CoursewareFile::Kind::Module});
  return files;
}

std::string coursewareFileList() {
  std::string pictures;
  // The animation's frames, which share one buffer size, as a range.
  std::string firstFrame, lastFrame;
  for (const PictureFileSlot& slot : kPictureFiles) {
    // Frames are recognised by buffer size, not by name. The range shows the first and last of
    // them in table order, so another picture with the same capacity would disappear into it.
    if (slot.capacity == kFrameCapacity) {
      if (firstFrame.empty()) firstFrame = slot.name;
      lastFrame = slot.name;
      continue;
    }
    // Each name brings its own leading comma, since the frame range always stands before it.
    pictures += ", " + std::string(slot.name);
  }
  std::string modules;
  for (std::string_view module : kModuleNames)
    modules += (modules.empty() ? "" : ", ") + std::string(module) + ".EXE";
  return "DATA, " + firstFrame + " ... " + lastFrame + pictures + " and the modules " + modules;
}

bool isCoursewareFile(std::string_view name) {
  for (const CoursewareFile& file : coursewareFiles())
    if (sameDosName(file.name, name)) return true;
  return false;
}

}  // namespace tupix
