#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tupix::harness {

// An X server of a test's own (Xvfb on a free display number).
class VirtualDisplay {
 public:
  // Nullptr, with the reason, when Xvfb cannot be started.
  static std::unique_ptr<VirtualDisplay> start(int width, int height, std::string& why);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  std::string environment() const { return "DISPLAY=" + name_; }

  // Asks a window to close, as a window manager's close button does.
  bool closeWindow(std::uint64_t window) const;
  // Destroys a window, as another client may.
  bool destroyWindow(std::uint64_t window) const;
  // Closes the connection of the client that made a window, as `xdotool windowkill` does.
  bool disconnectClientOf(std::uint64_t window) const;
  // The first top-level window whose name starts with `prefix`, once there is one: shown, or
  // in any state; with `owner`, only one that process made (_NET_WM_PID), so that a window of
  // another run on the same display is never taken for it. Nullopt after `timeout`.
  std::optional<std::uint64_t> findWindow(const std::string& prefix, bool shownOnly,
                                          std::chrono::milliseconds timeout, pid_t owner = 0) const;
  // Ends the server now, under its clients.
  void stop();

 private:
  VirtualDisplay(pid_t server, std::string name) : server_(server), name_(std::move(name)) {}
  pid_t server_;
  std::string name_;
};

// An RGB picture, 3 bytes a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const;  // 0xRRGGBB
};
// Reads a binary PPM (P6) such as ImageMagick writes; nullopt when it is not one.
std::optional<Picture> parsePpm(const std::string& data);
// Reads a PNG file; nullopt when it cannot.
std::optional<Picture> readPng(const std::filesystem::path& file);

}  // namespace tupix::harness
