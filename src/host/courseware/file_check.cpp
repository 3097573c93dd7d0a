/*
 * Judges single courseware files without running them. Each check starts with findCoursewareFile,
 * which settles whether the file exists and how its name is spelled on disk, and then adds a
 * detail or turns the verdict into Damaged. Pictures go through decodePictureFile, and its fault
 * picks the wording; modules go through inspectProgram and, when that finds no DOS program, the
 * host's own test. shownFolder stands apart and only shortens a path for display.
 */
#include "host/courseware/file_check.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "flow/menu.h"
#include "machine/dos.h"
#include "services/picture_file.h"
#include "services/records.h"

namespace tupix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNotAnExe = "Error in EXE file";

// A damaged file: what is wrong, and the message the program ends with on it.
FileVerdict damaged(FileVerdict verdict, std::string detail, std::string_view message) {
  // Only state and detail change, so the name found on disk stays in the verdict.
  verdict.state = FileVerdict::State::Damaged;
  verdict.detail = std::move(detail) + " (\"" + std::string(message) + "\")";
  return verdict;
}

FileVerdict damaged(FileVerdict verdict, std::string detail, ErrorCode error) {
  return damaged(std::move(verdict), std::move(detail), errorMessage(error));
}

std::string bytes(std::uintmax_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Rounds up: 1024 bytes show as 1 KB and 1025 as 2 KB, so a need just past a whole kilobyte does
// not look equal to it.
std::string kilobytes(std::uint64_t count) {
  return std::to_string((count + 1023) / 1024) + " KB";
}

// The picture's size on the screen of the graphics mode the courseware draws in (two bits a
// pixel).
std::string pictureSize(std::span<const std::uint8_t> image) {
  // The header's width is in bits: 640 shows as 320 pixels.
  return std::to_string(imageWidthBits(image) / 2) + " x " + std::to_string(imageHeight(image)) +
         " pixels";
}

std::string hexByte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

FileVerdict findCoursewareFile(const fs::path& folder, std::string_view name) {
  FileVerdict verdict;
  Dos dos(folder);
  std::optional<fs::path> path = dos.find(name);
  if (!path) return verdict;
  // The spelling on disk is what callers must open, since a file system that heeds letter case
  // would not find `name`. If the program asks for "SPACE.dat" and the folder has "SPACE.DAT", the
  // state is OtherCase.
  verdict.onDisk = path->filename().string();
  verdict.state =
      verdict.onDisk == name ? FileVerdict::State::Present : FileVerdict::State::OtherCase;
  return verdict;
}

FileVerdict checkPictureFile(const fs::path& folder, const PictureFileSlot& slot) {
  FileVerdict verdict = findCoursewareFile(folder, slot.name);
  if (!verdict.found()) return verdict;
  const fs::path path = folder / verdict.onDisk;
  std::error_code problem;
  // The full size is kept for the message about a file that ends early, because the bytes read
  // below are capped and their count could be smaller.
  const std::uintmax_t size = fs::file_size(path, problem);
  // What the program reads of it, at most: the header, the largest Length and a record more.
  std::optional<std::vector<std::uint8_t>> start =
      readFileStart(path, kPictureHeaderBytes + slot.capacity + kRecordBytes);
  if (problem || !start) return damaged(verdict, "it cannot be read", ErrorCode::DiskMediaError);
  const std::vector<std::uint8_t>& file = *start;
  // Length is stored low byte first in bytes 5 and 6: 40 and 1F hex give 1F40 hex, or 8000. For a
  // file shorter than the header it is 0, so no byte past the end is read.
  const std::size_t length =
      file.size() >= kPictureHeaderBytes ? static_cast<std::size_t>(file[5] | file[6] << 8) : 0;
  std::vector<std::uint8_t> image;
  switch (decodePictureFile(file, slot.capacity, image)) {
    case PictureFault::None:
      verdict.detail = "a picture of " + pictureSize(image) + ", Length " + std::to_string(length) +
                       " of " + std::to_string(slot.capacity);
      return verdict;
    case PictureFault::NotAPicture:
      // Tested first, because the message below reads the first byte.
      if (file.empty()) return damaged(verdict, "it is empty", ErrorCode::BadFileMode);
      return damaged(
          verdict,
          "it is not a picture file: it begins with the byte " + hexByte(file[0]) + " hex, not FD",
          ErrorCode::BadFileMode);
    case PictureFault::BadLength:
      // One fault covers both ends of the range: a Length too small for the picture's header, and
      // one larger than the buffer.
      if (length < kImageHeaderBytes)
        return damaged(verdict,
                       "its Length field says " + bytes(length) + ", fewer than the " +
                           std::to_string(kImageHeaderBytes) + " of a picture's own header",
                       ErrorCode::BadFileMode);
      return damaged(verdict,
                     "its Length field says " + bytes(length) + ", more than the " +
                         std::to_string(slot.capacity) + " that " + std::string(slot.name) +
                         "'s buffer holds",
                     ErrorCode::BadFileMode);
    case PictureFault::ImageTooLarge:
      return damaged(verdict,
                     "its picture of " + pictureSize(image) + " needs " +
                         bytes(imageBytes(imageWidthBits(image), imageHeight(image))) +
                         ", more than the " + std::to_string(length) + " its Length field says",
                     ErrorCode::BadFileMode);
    case PictureFault::EndsEarly:
      return damaged(verdict,
                     "it holds " + bytes(size) + ", too few for the " + bytes(length) +
                         " of picture its Length field says",
                     ErrorCode::InputPastEnd);
  }
  return verdict;
}

FileVerdict checkModuleFile(const fs::path& folder, std::string_view name,
                            const HostProgramTest& isHostProgram) {
  FileVerdict verdict = findCoursewareFile(folder, name);
  if (!verdict.found()) return verdict;
  const fs::path path = folder / verdict.onDisk;
  // The first module name stands for this program itself, so its file is never started and is
  // judged more mildly below.
  const bool thisProgram = sameDosName(name, std::string(kModuleNames[0]) + ".EXE");
  const std::string instead = "; tupix starts again in its place, the file is not run";
  ProgramFile program = inspectProgram(path);
  if (program.kind == ProgramFile::Kind::DosExe) {
    // Memory is tested before truncation, so a file with both faults is reported for its memory
    // need.
    if (std::optional<ErrorCode> error = moduleMemoryError(program))
      return damaged(verdict,
                     "a DOS program that needs " +
                         kilobytes(std::uint64_t{program.loadBytes} + program.minExtraBytes) +
                         ", more than the " + kilobytes(kModuleMemory) + " a module gets",
                     *error);
    if (program.truncated)
      return damaged(verdict, "a DOS program shorter than its header says", kNotAnExe);
    verdict.detail = "a DOS program that passes the hand-over's checks" +
                     (thisProgram ? instead : "; it runs in DOSBox");
    return verdict;
  }
  // The test may be an empty function, which must not be called; such a file then counts as no
  // program of this computer.
  if (isHostProgram && isHostProgram(path)) {
    verdict.hostProgram = !thisProgram;
    verdict.detail = "a program of this computer" + (thisProgram ? instead : "");
    return verdict;
  }
  // Whatever else lies under this name does no harm to the run, so only a DOS program that fails
  // the checks above makes it Damaged.
  if (thisProgram) {
    verdict.detail = "not a program" + instead;
    return verdict;
  }
  return damaged(verdict, "not a program: the menu's modules are DOS programs", kNotAnExe);
}

// Works on the text alone, without looking at the disk. With the home "/home/me", "/home/me/chem/"
// becomes "~/chem".
std::string shownFolder(const fs::path& folder, std::string_view home) {
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::string base(home);
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // With an empty home every absolute path would match the prefix test, and "/data/x" would show
  // as "~/data/x".
  if (base.empty() || base == "/") return text;
  if (text == base) return "~";
  // The added slash keeps "/home/me2" from counting as inside "/home/me".
  if (text.starts_with(base + "/")) return "~" + text.substr(base.size());
  return text;
}

}  // namespace tupix
