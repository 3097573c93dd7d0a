#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tupix {

// Where the window is, out of full screen, and whether it is in full screen.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// What a run hands on when the program starts itself again (the courseware's Introduction, a DOS
// module's return): the window as the user left it, and what the user has been told already. It
// travels in the environment of that start only, so it never outlives the session.
struct RestartSession {
  std::optional<WindowPlace> window;
  bool soundWarned = false;  // "no sound: ..." was said
  friend bool operator==(const RestartSession&, const RestartSession&) = default;
};

inline constexpr const char* kRestartSessionVariable = "TUPIX_RESTART_SESSION";

// "window=W,H,X,Y fullscreen sound-warned", the parts that apply.
std::string formatRestartSession(const RestartSession& session);
// Whatever cannot be read is left out: a damaged value only loses what it carried.
RestartSession parseRestartSession(std::string_view text);

// Takes the session from the environment and removes it there, so that no program this one
// starts gets it. Call while this is the only thread that reads the environment.
RestartSession takeRestartSession();
// Puts the session into the environment for the program's start of itself.
void offerRestartSession(const RestartSession& session);

}  // namespace tupix
