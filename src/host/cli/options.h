#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/keys/key_names.h"
#include "machine/types.h"

namespace tupix {

// The host's settings from the command line; the courseware itself never sees them.
struct Options {
  enum class Video { Window, None };
  Video video = Video::Window;
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  bool mute = false;
  bool nativeModules = false;  // modules that are programs of this computer may run
  // The courseware's folder, when not the current directory, and its place among the arguments.
  std::optional<std::string> folder;
  std::size_t folderArgument = 0;
  std::vector<KeyToken> keys;
  std::optional<std::string> tracePath;
  std::optional<std::string> dumpFolder;
  std::optional<std::string> textPath;
  std::optional<std::string> wavPath;
  Tick idleLimit = 20000;
  bool help = false;
  bool version = false;
  // --check [FOLDER]: check the courseware folder (`folder`) instead of running it.
  bool check = false;
};

// Reads the command line. On a refused option, returns nullopt with a one-line reason that
// names the option.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

}  // namespace tupix
