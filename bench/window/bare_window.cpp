// A bare SDL program to hold tupix's window against: it opens a window of the same size and
// presents one frame, as most SDL programs do (the default renderer), or with --surface
// through the window's surface, without OpenGL. It stays until the window is closed.
//
//   bare_window [--scale=N] [--surface] [--fill=RRGGBB]
//
// --fill gives the frame a colour (default black) that a watcher can tell from an empty window.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int scale = 2;
  bool surface = false;
  unsigned long fill = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0) {
      scale = std::atoi(argv[i] + 8);
    } else if (std::strcmp(argv[i], "--surface") == 0) {
      surface = true;
    } else if (std::strncmp(argv[i], "--fill=", 7) == 0) {
      fill = std::strtoul(argv[i] + 7, nullptr, 16);
    } else {
      std::fprintf(stderr, "usage: bare_window [--scale=N] [--surface] [--fill=RRGGBB]\n");
      return 2;
    }
  }
  if (scale < 1) scale = 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare_window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, 0);
  if (!window) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  auto red = static_cast<Uint8>(fill >> 16), green = static_cast<Uint8>(fill >> 8),
       blue = static_cast<Uint8>(fill);
  SDL_Renderer* renderer = nullptr;
  if (surface) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* pixels = SDL_GetWindowSurface(window);
    if (!pixels) {
      std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
      return 1;
    }
    SDL_FillRect(pixels, nullptr, SDL_MapRGB(pixels->format, red, green, blue));
    SDL_UpdateWindowSurface(window);
  } else {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
      std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
      return 1;
    }
    SDL_SetRenderDrawColor(renderer, red, green, blue, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
