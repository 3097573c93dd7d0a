#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/render.h"

namespace tupix {

// Where a picture is drawn in a window of `width` x `height`: the largest 4:3 area, centred.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Placement placeAt43(int width, int height);

// The window that shows the adapter's picture as a CGA monitor does: 4:3, with pixels 1.2
// times taller than wide. Sharp at any size: whole multiples by nearest neighbour first, then
// smooth scaling the small rest of the way; black bars where the window's shape differs.
class WindowDisplay {
 public:
  // Opens the window; `scale` 0 picks the largest multiple of 320 x 240 that fits the desktop,
  // at most 4. Nullptr with the reason when that fails. Needs SDL's video subsystem.
  static std::unique_ptr<WindowDisplay> open(int scale, bool fullscreen, std::string& error);
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Draws a frame of colour numbers and presents it.
  void show(const Frame& frame);
  // Presents the last frame again, after the window changed size or was uncovered.
  void refresh();
  // Textures held by the renderer were lost (a device reset).
  void texturesLost();
  void toggleFullscreen();
  void setTitle(const char* title) { SDL_SetWindowTitle(window_, title); }

  std::uint32_t windowId() const { return SDL_GetWindowID(window_); }
  // Frames a second of the display the window is on.
  int refreshRate() const;

 private:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer);
  void draw();
  bool ensureTexture(SDL_Texture*& texture, int width, int height, bool target, SDL_ScaleMode mode);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* picture_ = nullptr;       // native resolution
  SDL_Texture* intermediate_ = nullptr;  // whole multiples of it
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int intermediateWidth_ = 0;
  int intermediateHeight_ = 0;
  std::vector<std::uint32_t> pixels_;
  bool hasFrame_ = false;
};

}  // namespace tupix
