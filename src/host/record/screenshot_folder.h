#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tupix {

// What decides where a screenshot goes: the user's settings and folders.
struct ScreenshotPlaces {
  std::string picturesVariable;   // $XDG_PICTURES_DIR, empty when not set
  std::string home;               // $HOME
  std::string configHome;         // $XDG_CONFIG_HOME, empty when not set
  std::filesystem::path current;  // the courseware's folder
  // Whether a folder exists and can be written to.
  std::function<bool(const std::filesystem::path&)> writable;
};

// Those of this process.
ScreenshotPlaces screenshotPlacesHere();

// The folder a user looks for pictures in: the desktop's pictures folder ($XDG_PICTURES_DIR, or
// as user-dirs.dirs in the configuration folder names it, as xdg-user-dir reads it), else the
// courseware's folder, else the home folder; the first that can be written to. Nullopt when none.
std::optional<std::filesystem::path> screenshotFolder(const ScreenshotPlaces& places);

// A path as a user reads it: the home folder as "~".
std::string shownPath(const std::filesystem::path& path, const std::string& home);

}  // namespace tupix
