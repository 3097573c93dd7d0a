/*
 * Gives a fuzz target its scratch folder, file writing and the way to stop on a failed check. The
 * folder is a static made on the first call and removed at normal exit. broken aborts, which skips
 * that removal, so a later process clears the folder by the process number in its name.
 */
#include "fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace tupix::fuzz {

namespace {

// Removes its folder when the process ends normally.
struct OwnFolder {
  std::filesystem::path path;
  ~OwnFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::filesystem::path& scratchFolder() {
  static const OwnFolder folder{[] {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    // A fuzzer that crashed or was killed leaves its folder: those of processes that are gone
    // are cleared by the next one.
    const std::string prefix = "tupix-fuzz-";
    for (const auto& entry : std::filesystem::directory_iterator(base, ignored)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
      // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
      // gone; a refusal for lack of rights means it still runs, so its folder stays. A name
      // without a number gives 0, which kill would take as the caller's own process group.
      if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
        std::filesystem::remove_all(entry.path(), ignored);
    }
    std::filesystem::path made = base / (prefix + std::to_string(::getpid()));
    // Process numbers are reused, and the loop above spares this one because its owner is alive.
    // An old folder must go first, since create_directory returns false for one that exists.
    std::filesystem::remove_all(made, ignored);
    if (!std::filesystem::create_directory(made, ignored))
      broken("cannot make a scratch folder", made.string());
    return made;
  }()};
  return folder.path;
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // Checked after close, so that a failure to flush the last buffered bytes counts too.
  if (!out) broken("cannot write a scratch file", path.string());
}

void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz: broken promise: %s%s%s\n", what, detail.empty() ? "" : ": ",
               detail.c_str());
  std::abort();
}

}  // namespace tupix::fuzz
