/*
 * Writes an output through a stdio stream and lets a regular file appear at its path only on
 * commit. open settles the target and makes a temporary file beside it, the write calls fill that,
 * and commit renames it. While a file is open, an empty temporary_ means that the target is
 * written directly, with nothing to rename or unlink. A null file_ stops all writing, and fail
 * keeps the reason in error_ for commit to hand out.
 */
#include "host/record/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/text/escaped.h"

namespace tupix {

namespace {

std::string cannotWrite(const std::filesystem::path& path, int error) {
  return "cannot write " + escaped(path.string()) + ": " + std::strerror(error);
}

// A new file of our own beside `target`, made with the permissions a plain new file gets.
int makeTemporary(const std::filesystem::path& target, std::filesystem::path& made) {
  // For a.png and process 123 the names tried are .a.png.123.tmp, .a.png.123-1.tmp and so on. The
  // same folder matters, since rename cannot cross file systems.
  const std::string base = "." + target.filename().string() + "." + std::to_string(::getpid());
  for (int n = 0; n < 100; ++n) {
    made = target.parent_path() / (base + (n == 0 ? "" : "-" + std::to_string(n)) + ".tmp");
    // O_EXCL refuses a name already taken, so no existing file is overwritten. Only that case
    // tries the next name; other errors go back to the caller in errno.
    int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool OutputFile::open(const std::filesystem::path& path, std::string& error) {
  // Comes before the names change, because abandon needs the old temporary_ to remove an
  // unfinished file.
  abandon();
  path_ = path;
  target_ = path;
  temporary_.clear();
  error_.clear();
  // The file a symbolic link names is the one replaced, not the link.
  std::error_code ignored;
  if (std::filesystem::is_symlink(path, ignored)) {
    std::filesystem::path resolved = std::filesystem::canonical(path, ignored);
    if (!ignored) target_ = resolved;
  }
  struct stat status {};
  int fd = -1;
  if (::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    fd =
        ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (S_ISDIR(status.st_mode) ? O_DIRECTORY : 0));
    if (fd >= 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      fd = -1;
      errno = EISDIR;
    }
  } else {
    fd = makeTemporary(target_, temporary_);
  }
  if (fd < 0) {
    error = cannotWrite(path, errno);
    temporary_.clear();
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    // The message is built before close, which may overwrite errno.
    error = cannotWrite(path, errno);
    ::close(fd);
    abandon();
    return false;
  }
  return true;
}

bool OutputFile::fail(int error) {
  error_ = cannotWrite(path_, error);
  // A file an earlier run left at the path would pass for this run's.
  bool replacing = !temporary_.empty();
  // This clears temporary_, which is why `replacing` is taken first. A device or pipe is not
  // unlinked.
  abandon();
  if (replacing) ::unlink(target_.c_str());
  return false;
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (!file_) return false;
  // Cleared so that an old error is not reported; a failure that sets no errno counts as EIO.
  errno = 0;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) return fail(errno ? errno : EIO);
  return true;
}

bool OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (!file_) return false;
  errno = 0;
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
    return fail(errno ? errno : EIO);
  if (!write(data, size)) return false;
  // Back to the end, so that the next write appends again.
  if (std::fseek(file_, 0, SEEK_END) != 0) return fail(errno ? errno : EIO);
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (!file_) {
    error = error_;
    return false;
  }
  errno = 0;
  bool flushed = std::fflush(file_) == 0;
  int problem = errno;
  // The stream is closed in any case, but its error counts only if the flush went well: the first
  // reason is kept.
  if (std::fclose(file_) != 0 && flushed) {
    flushed = false;
    problem = errno;
  }
  // Must be null before fail runs, or abandon would close the stream a second time.
  file_ = nullptr;
  if (flushed && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    flushed = false;
    problem = errno;
  }
  if (!flushed) {
    fail(problem ? problem : EIO);
    error = error_;
    return false;
  }
  // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
  // unlink.
  temporary_.clear();
  return true;
}

void OutputFile::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool writeWholeFile(const std::filesystem::path& path, const void* data, std::size_t size,
                    std::string& error) {
  OutputFile file;
  if (!file.open(path, error)) return false;
  if (!file.write(data, size)) {
    error = file.error();
    return false;
  }
  return file.commit(error);
}

}  // namespace tupix
