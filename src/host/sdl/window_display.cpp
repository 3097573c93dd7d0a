#include "host/sdl/window_display.h"

#include <algorithm>
#include <cmath>

namespace tupix {

namespace {

constexpr int kUnitWidth = 320;
constexpr int kUnitHeight = 240;
constexpr int kLargestDefaultScale = 4;

int defaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  int scale = kLargestDefaultScale;
  while (scale > 1 && (kUnitWidth * scale > usable.w || kUnitHeight * scale > usable.h)) --scale;
  return scale;
}

}  // namespace

Placement placeAt43(int width, int height) {
  Placement place;
  if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
    place.height = height;
    place.width = static_cast<int>(std::lround(height * 4.0 / 3.0));
  } else {
    place.width = width;
    place.height = static_cast<int>(std::lround(width * 3.0 / 4.0));
  }
  place.width = std::min(place.width, width);
  place.height = std::min(place.height, height);
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

std::unique_ptr<WindowDisplay> WindowDisplay::open(int scale, bool fullscreen, std::string& error) {
  if (scale <= 0) scale = defaultScale();
  // Hidden until the renderer is made: making it may replace the window underneath.
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Named only once the renderer is made: a window that others can find by its name must be
  // the one that stays, or what they send it (a close) is lost.
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kUnitWidth * scale, kUnitHeight * scale, flags);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kUnitWidth / 2, kUnitHeight / 2);
  // No vertical sync: presenting must never hold up the program's clock.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_SetWindowTitle(window, "tupix");
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(window, renderer));
}

WindowDisplay::WindowDisplay(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
  SDL_ShowWindow(window_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

WindowDisplay::~WindowDisplay() {
  texturesLost();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void WindowDisplay::texturesLost() {
  if (picture_) SDL_DestroyTexture(picture_);
  if (intermediate_) SDL_DestroyTexture(intermediate_);
  picture_ = intermediate_ = nullptr;
  pictureWidth_ = pictureHeight_ = intermediateWidth_ = intermediateHeight_ = 0;
}

bool WindowDisplay::ensureTexture(SDL_Texture*& texture, int width, int height, bool target,
                                  SDL_ScaleMode mode) {
  int* knownWidth = target ? &intermediateWidth_ : &pictureWidth_;
  int* knownHeight = target ? &intermediateHeight_ : &pictureHeight_;
  if (texture && *knownWidth == width && *knownHeight == height) return true;
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                              target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING,
                              width, height);
  *knownWidth = texture ? width : 0;
  *knownHeight = texture ? height : 0;
  if (!texture) return false;
  SDL_SetTextureScaleMode(texture, mode);
  return true;
}

void WindowDisplay::show(const Frame& frame) {
  if (!ensureTexture(picture_, frame.width, frame.height, false, SDL_ScaleModeNearest)) return;
  pixels_.resize(frame.colours.size());
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    pixels_[i] = 0xFF000000u | kCgaColours[frame.colours[i] & 15];
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(),
                    frame.width * static_cast<int>(sizeof(std::uint32_t)));
  hasFrame_ = true;
  draw();
}

void WindowDisplay::refresh() {
  if (!hasFrame_ || !picture_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return;
  }
  draw();
}

void WindowDisplay::draw() {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  Placement place = placeAt43(outputWidth, outputHeight);
  SDL_Rect destination{place.x, place.y, place.width, place.height};

  int across = std::max(1, place.width / pictureWidth_);
  int down = std::max(1, place.height / pictureHeight_);
  SDL_Texture* source = picture_;
  if (ensureTexture(intermediate_, pictureWidth_ * across, pictureHeight_ * down, true,
                    SDL_ScaleModeLinear) &&
      SDL_SetRenderTarget(renderer_, intermediate_) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    source = intermediate_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &destination);
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int WindowDisplay::refreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

}  // namespace tupix
