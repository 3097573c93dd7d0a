#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>

namespace tupix::fuzz {

const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tupix-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) broken("cannot make a scratch folder", pattern);
    std::filesystem::path made = pattern;
    // Removed when the process ends normally; a crash leaves it for inspection.
    std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
    return made;
  }();
  return folder;
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) broken("cannot write a scratch file", path.string());
}

void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz: broken promise: %s%s%s\n", what, detail.empty() ? "" : ": ",
               detail.c_str());
  std::abort();
}

}  // namespace tupix::fuzz
