#include "host/modules/dosbox/dos_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <string_view>

#include "host/modules/dosbox/guard_program.h"
#include "host/modules/dosbox/session_files.h"
#include "host/record/output_file.h"

namespace tupix {

namespace {

constexpr const char* kStatusFile = "STATUS";
constexpr const char* kLockFile = "LOCK";
constexpr std::string_view kFolderPrefix = "tupix-dos-";
// What mkdtemp puts in place of its XXXXXX: letters and digits.
constexpr std::size_t kFolderSuffix = 6;
// A folder of ours without a lock file is one whose run was killed while making it, or one of a
// version of this program before the lock. A live session of this version has its lock a moment
// after its folder; a day leaves a session of an older version alone while it runs.
constexpr std::time_t kLocklessAge = 24 * 60 * 60;

// A path that DOSBox's MOUNT takes as it is: no quotes, no "%" that its batch lines would
// expand, no blanks to split on.
bool mountable(const std::string& path) {
  for (unsigned char c : path)
    if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-' && c != '+') return false;
  return !path.empty();
}

bool sessionFolderName(std::string_view name) {
  if (name.size() != kFolderPrefix.size() + kFolderSuffix || !name.starts_with(kFolderPrefix))
    return false;
  for (unsigned char c : name.substr(kFolderPrefix.size()))
    if (!std::isalnum(c)) return false;
  return true;
}

// The names in the open folder `dir`, without "." and "..".
std::vector<std::string> entries(int dir) {
  std::vector<std::string> names;
  int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  DIR* stream = copy < 0 ? nullptr : ::fdopendir(copy);
  if (!stream) {
    if (copy >= 0) ::close(copy);
    return names;
  }
  ::rewinddir(stream);
  while (const dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(stream);
  return names;
}

// Removes what the open folder `dir` holds, through it: a symbolic link is removed, never
// followed, and a folder renamed or replaced meanwhile is not mistaken for it.
void removeContents(int dir) {
  for (const std::string& name : entries(dir)) {
    if (::unlinkat(dir, name.c_str(), 0) == 0 || errno != EISDIR) continue;
    int inner = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    removeContents(inner);
    ::close(inner);
    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
}

// Whether the folder `dir` (open, ours) is left over by a run that ended without removing it.
// True leaves the lock taken in `lock`, so that no other run decides the same meanwhile.
bool leftOver(int dir, const struct stat& folder, int& lock) {
  lock = ::openat(dir, kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (lock < 0) return errno == ENOENT && std::time(nullptr) - folder.st_mtime > kLocklessAge;
  struct stat file {};
  // Taken, and still in the folder: a run that removes it does so holding the lock.
  return ::fstat(lock, &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() &&
         ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstat(lock, &file) == 0 && file.st_nlink > 0;
}

// Removes the session folders in `root` that runs before this one left: ours by name and owner,
// folders in their own right (not links), with nobody holding their lock.
void removeLeftOvers(const std::filesystem::path& root) {
  int rootDir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootDir < 0) return;
  for (const std::string& name : entries(rootDir)) {
    if (!sessionFolderName(name)) continue;
    int dir = ::openat(rootDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) continue;
    struct stat folder {};
    int lock = -1;
    if (::fstat(dir, &folder) == 0 && folder.st_uid == ::geteuid() && leftOver(dir, folder, lock)) {
      removeContents(dir);
      ::unlinkat(rootDir, name.c_str(), AT_REMOVEDIR);
    }
    if (lock >= 0) ::close(lock);  // only now: the folder is gone
    ::close(dir);
  }
  ::close(rootDir);
}

}  // namespace

std::string DosSession::batch() {
  // The status goes to a file: DOSBox's own exit status does not give it. EXIT closes DOSBox.
  std::string keep = std::string("echo %S%>y:\\") + kStatusFile;
  return sessionBatch({keep, "exit"});
}

std::unique_ptr<DosSession> DosSession::prepare(const std::filesystem::path& tempRoot,
                                                std::string& error) {
  std::filesystem::path root = mountable(tempRoot.string()) ? tempRoot : "/tmp";
  removeLeftOvers(root);
  std::unique_ptr<DosSession> session;
  // Another run's clean-up may take the new lock file between its making and its locking, and
  // remove the folder: then this run starts over with another.
  for (int attempt = 0; attempt < 3 && !session; ++attempt) {
    std::string pattern = (root / kFolderPrefix).string() + std::string(kFolderSuffix, 'X');
    if (!::mkdtemp(pattern.data())) {
      error = "cannot make a folder for the DOS session in " + root.string();
      return nullptr;
    }
    int lock = ::open((std::filesystem::path(pattern) / kLockFile).c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) {
      ::rmdir(pattern.c_str());
      error = "cannot make the DOS session's lock in " + pattern;
      return nullptr;
    }
    session.reset(new DosSession(pattern, lock));
    struct stat file {};
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::fstat(lock, &file) != 0 || file.st_nlink == 0)
      session.reset();
  }
  if (!session) {
    error = "cannot keep a folder for the DOS session in " + root.string();
    return nullptr;
  }
  std::string text = batch();
  std::string reason;
  if (!writeWholeFile(session->folder_ / kGuardFile, kGuardProgram.data(), kGuardProgram.size(),
                      reason) ||
      !writeWholeFile(session->folder_ / kSessionBatchFile, text.data(), text.size(), reason)) {
    error = "cannot write the DOS session's files in " + session->folder_.string();
    return nullptr;
  }
  return session;
}

// The lock is let go last: until the folder is gone, no other run takes it for left over.
DosSession::~DosSession() {
  int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    removeContents(dir);
    ::close(dir);
    ::rmdir(folder_.c_str());
  }
  ::close(lock_);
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
          std::string("y:\\") + kSessionBatchFile + " " + moduleFile};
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
