/*
 * Decides how a module file is to be started, without starting it. The tests run in a fixed order:
 * this program's own DOS name, then the caller's word that it is a DOS program, then the file's
 * first bytes and execute permission. An Unstartable result carries its reason in `why`.
 */
#include "host/modules/module_policy.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <string_view>

#include "host/modules/dosbox/session_files.h"
#include "machine/dos.h"

namespace tupix {

namespace {

bool isExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  // access alone would accept a directory, whose execute bit means that it may be entered.
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// An ELF program or a script with an interpreter line: what execve can start.
bool looksNative(const std::filesystem::path& path) {
  std::array<char, 4> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), head.size());
  // A short or unreadable file gives fewer than four characters, down to none, and then compares
  // as just those.
  std::string_view got(head.data(), static_cast<std::size_t>(in.gcount()));
  // The literal is split because \x takes in every hex digit that follows, and the E of ELF is
  // one.
  return got == std::string_view(
                    "\x7F"
                    "ELF",
                    4) ||
         got.starts_with("#!");
}

bool isOwnDosFile(const std::filesystem::path& file) {
  return sameDosName(file.filename().string(), kOwnDosFile);
}

}  // namespace

bool isHostProgram(const std::filesystem::path& file) {
  return looksNative(file) && isExecutableFile(file);
}

ModuleRoute ModulePolicy::route(const std::filesystem::path& file, bool dosProgram) const {
  ModuleRoute result;
  // Tested first, so the name wins even when `dosProgram` is set and no emulator is installed.
  if (isOwnDosFile(file)) {
    result.kind = ModuleRoute::Kind::ThisProgram;
    return result;
  }
  if (dosProgram) {
    if (std::optional<std::filesystem::path> emulator = findEmulator()) {
      result.kind = ModuleRoute::Kind::DosEmulator;
      result.emulator = *emulator;
    } else {
      result.kind = ModuleRoute::Kind::Unstartable;
      result.why = file.filename().string() + " is a DOS program and needs the DOS emulator " +
                   kEmulator + ", which is not installed";
    }
    return result;
  }
  if (!isHostProgram(file)) {
    result.kind = ModuleRoute::Kind::NotAProgram;
  } else if (nativeModules_) {
    result.kind = ModuleRoute::Kind::Native;
  } else {
    result.kind = ModuleRoute::Kind::Unstartable;
    result.why = file.filename().string() +
                 " in the courseware folder is a program of this computer, not a DOS program; "
                 "tupix runs such modules only with --native-modules";
  }
  return result;
}

std::optional<std::filesystem::path> ModulePolicy::findEmulator() const {
  std::string_view rest = searchPath_;
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    // "/usr/bin::/opt" gives "/usr/bin", an empty entry and "/opt". At the last entry `rest`
    // becomes empty, which ends the loop.
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (folder.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(folder) / kEmulator;
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tupix
