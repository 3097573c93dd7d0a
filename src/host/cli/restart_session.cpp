/*
 * Passes the window's place and one flag to the next start through an environment variable, as
 * words separated by spaces. offerRestartSession formats and sets it; takeRestartSession in the
 * started program parses and removes it. Each word is read by itself, so an unknown or broken one
 * does not spoil the rest.
 */
#include "host/cli/restart_session.h"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace tupix {

namespace {

// The largest window side and farthest position taken: X11's own limits.
constexpr int kLargestSide = 32767;
// Applied to both signs, as a window may begin left of or above the origin.
constexpr int kFarthest = 32767;

// The whole text must be a number in range: "80px" and an empty text both give nullopt.
std::optional<int> number(std::string_view text, int lowest, int highest) {
  int value = 0;
  auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || rest != text.data() + text.size()) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

// Keeps empty parts, so "800,600,,10" yields four and place refuses it for the empty number. An
// empty text yields one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<WindowPlace> place(std::string_view text) {
  std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() != 4) return std::nullopt;
  std::optional<int> width = number(parts[0], 1, kLargestSide);
  std::optional<int> height = number(parts[1], 1, kLargestSide);
  std::optional<int> x = number(parts[2], -kFarthest, kFarthest);
  std::optional<int> y = number(parts[3], -kFarthest, kFarthest);
  if (!width || !height || !x || !y) return std::nullopt;
  // The text gives the size first, the struct the position: "640,480,10,20" becomes x 10, y 20,
  // width 640, height 480.
  return WindowPlace{*x, *y, *width, *height, false};
}

}  // namespace

std::string formatRestartSession(const RestartSession& session) {
  std::vector<std::string> parts;
  if (session.window) {
    const WindowPlace& w = *session.window;
    parts.push_back("window=" + std::to_string(w.width) + "," + std::to_string(w.height) + "," +
                    std::to_string(w.x) + "," + std::to_string(w.y));
    if (w.fullscreen) parts.push_back("fullscreen");
  }
  if (session.soundWarned) parts.push_back("sound-warned");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

RestartSession parseRestartSession(std::string_view text) {
  RestartSession session;
  bool fullscreen = false;
  for (std::string_view part : split(text, ' ')) {
    if (part.starts_with("window="))
      session.window = place(part.substr(7));
    else if (part == "fullscreen")
      fullscreen = true;
    else if (part == "sound-warned")
      session.soundWarned = true;
  }
  // Applied after the loop, since place always returns false for it and the word may stand before
  // "window=". Without a readable window it is dropped.
  if (session.window) session.window->fullscreen = fullscreen;
  return session;
}

RestartSession takeRestartSession() {
  const char* value = std::getenv(kRestartSessionVariable);
  if (!value) return {};
  // Parsed before the variable is removed, because getenv's pointer leads into the environment
  // itself. The session keeps no view of that text.
  RestartSession session = parseRestartSession(value);
  ::unsetenv(kRestartSessionVariable);
  return session;
}

void offerRestartSession(const RestartSession& session) {
  std::string text = formatRestartSession(session);
  // With nothing to hand on, an earlier value is removed so that the next start does not inherit
  // it.
  if (text.empty())
    ::unsetenv(kRestartSessionVariable);
  else
    ::setenv(kRestartSessionVariable, text.c_str(), 1);
}

}  // namespace tupix
