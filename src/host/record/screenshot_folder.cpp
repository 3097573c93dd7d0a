/*
 * Chooses the folder for screenshots and shortens paths for display. The surroundings
 * (environment, current folder, test for writing) are gathered into one struct first, and the
 * choice is made from that struct and the user-dirs.dirs file it leads to, so a caller can pass in
 * other places.
 */
#include "host/record/screenshot_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace tupix {

namespace {

// getenv gives null for an unset variable, which a string cannot be built from; unset and empty
// look alike afterwards.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The pictures folder as user-dirs.dirs names it: XDG_PICTURES_DIR="$HOME/Pictures" or an
// absolute path, in double quotes. Empty when it names none.
std::string fromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string found;
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    // The length test comes first: a lone quote is both front and back, and size() - 2 would wrap.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME/") || value == "$HOME") {
      if (home.empty()) continue;
      // Dropping the five characters of "$HOME" keeps the slash: "$HOME/Pictures" becomes
      // "/home/user/Pictures".
      value = home + value.substr(5);
    } else if (!value.starts_with("/")) {
      continue;
    }
    // No break here: the last usable line wins.
    found = value;
  }
  return found;
}

// The home folder itself is what user-dirs.dirs names for a folder the user has turned off.
bool isHome(const std::filesystem::path& folder, const std::string& home) {
  // Appending an empty part gives both sides a trailing slash, so "/home/user" equals
  // "/home/user/". Links are not resolved.
  return !home.empty() &&
         folder.lexically_normal() / "" == std::filesystem::path(home).lexically_normal() / "";
}

}  // namespace

ScreenshotPlaces screenshotPlacesHere() {
  ScreenshotPlaces places;
  places.picturesVariable = variable("XDG_PICTURES_DIR");
  places.home = variable("HOME");
  places.configHome = variable("XDG_CONFIG_HOME");
  std::error_code problem;
  places.current = std::filesystem::current_path(problem);
  if (problem) places.current = ".";
  places.writable = [](const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
  };
  return places;
}

std::optional<std::filesystem::path> screenshotFolder(const ScreenshotPlaces& places) {
  std::string pictures = places.picturesVariable;
  if (pictures.empty()) {
    std::filesystem::path config =
        !places.configHome.empty() ? std::filesystem::path(places.configHome)
        : !places.home.empty()     ? std::filesystem::path(places.home) / ".config"
                                   : std::filesystem::path();
    if (!config.empty()) pictures = fromUserDirs(config / "user-dirs.dirs", places.home);
  }
  // A variable that is set is final: when its folder is refused, user-dirs.dirs is not consulted.
  // Home is passed over here so that the current folder comes before it.
  if (!pictures.empty() && !isHome(pictures, places.home) && places.writable(pictures))
    return std::filesystem::path(pictures);
  if (places.writable(places.current)) return places.current;
  if (!places.home.empty() && places.writable(places.home))
    return std::filesystem::path(places.home);
  return std::nullopt;
}

std::string shownPath(const std::filesystem::path& path, const std::string& home) {
  std::string text = path.string();
  if (home.empty() || home == "/") return text;
  // The slash keeps home "/home/u" from matching "/home/user2/a.png".
  std::string prefix = home.back() == '/' ? home : home + "/";
  if (text.starts_with(prefix)) return "~/" + text.substr(prefix.size());
  return text;
}

}  // namespace tupix
