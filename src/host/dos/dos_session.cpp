#include "host/dos/dos_session.h"

#include <stdlib.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "host/dos/guard_program.h"
#include "host/output_file.h"

namespace tupix {

namespace {

constexpr const char* kBatchFile = "RUN.BAT";
constexpr const char* kGuardFile = "GUARD.COM";
constexpr const char* kStatusFile = "STATUS";

// A path that DOSBox's MOUNT takes as it is: no quotes, no "%" that its batch lines would
// expand, no blanks to split on.
bool mountable(const std::string& path) {
  for (unsigned char c : path)
    if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-' && c != '+') return false;
  return !path.empty();
}

}  // namespace

std::string DosSession::batch() {
  // DOS lines end in CR LF. %1 is the module's file name.
  std::ostringstream text;
  text << "@echo off\r\n"
       << "y:\\" << kGuardFile << "\r\n"
       << "c:\r\n"
       << "cls\r\n"
       << "%1\r\n"
       << "set S=0\r\n";
  for (int status = 1; status <= 255; ++status)
    text << "if errorlevel " << status << " set S=" << status << "\r\n";
  text << "echo %S%>y:\\" << kStatusFile << "\r\n"
       << "exit\r\n";
  return text.str();
}

std::unique_ptr<DosSession> DosSession::prepare(const std::filesystem::path& tempRoot,
                                                std::string& error) {
  std::filesystem::path root = mountable(tempRoot.string()) ? tempRoot : "/tmp";
  std::string pattern = (root / "tupix-dos-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a folder for the DOS session in " + root.string();
    return nullptr;
  }
  std::unique_ptr<DosSession> session(new DosSession(pattern));
  std::string text = batch();
  std::string reason;
  if (!writeWholeFile(session->folder_ / kGuardFile, kGuardProgram.data(), kGuardProgram.size(),
                      reason) ||
      !writeWholeFile(session->folder_ / kBatchFile, text.data(), text.size(), reason)) {
    error = "cannot write the DOS session's files in " + session->folder_.string();
    return nullptr;
  }
  return session;
}

DosSession::~DosSession() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> DosSession::emulatorCommand(const std::filesystem::path& emulator,
                                                     const std::string& moduleFile) const {
  // -noautoexec skips the start-up commands of the user's configuration; -c lines run before
  // anything else, and the batch they start ends with EXIT, which closes DOSBox.
  return {emulator.string(),
          "-userconf",
          "-noautoexec",
          "-c",
          "mount c .",
          "-c",
          "mount y " + folder_.string(),
          "-c",
          std::string("y:\\") + kBatchFile + " " + moduleFile};
}

DosOutcome DosSession::outcome() const {
  DosOutcome result;
  std::error_code problem;
  if (std::filesystem::exists(folder_ / kHandBackMark, problem)) {
    result.kind = DosOutcome::Kind::HandedBack;
    return result;
  }
  std::ifstream in(folder_ / kStatusFile);
  int status = -1;
  if (in >> status && status >= 0 && status <= 255) {
    result.kind = DosOutcome::Kind::Returned;
    result.status = status;
  }
  return result;
}

}  // namespace tupix
