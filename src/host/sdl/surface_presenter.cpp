#include "host/sdl/surface_presenter.h"

namespace tupix {

std::unique_ptr<SurfacePresenter> SurfacePresenter::open(SDL_Window* window) {
  // SDL would otherwise give the surface an OpenGL texture behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

void SurfacePresenter::show(const Frame& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (surface != surface_ || surface->w != width_ || surface->h != height_) {
    scaler_.invalidate();
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
  }
  Uint32 format = surface->format->format;
  bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  PixelBuffer out{static_cast<std::uint32_t*>(surface->pixels), width_, height_,
                  surface->pitch / 4};
  if (!direct) {
    staging_.resize(static_cast<std::size_t>(width_) * height_);
    out = PixelBuffer{staging_.data(), width_, height_, width_};
  }
  const std::vector<OutputRect>& drawn = scaler_.draw(frame, out);
  rects_.clear();
  for (const OutputRect& rect : drawn) {
    rects_.push_back(SDL_Rect{rect.x, rect.y, rect.width, rect.height});
    if (direct) continue;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(rect.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_ARGB8888,
                      staging_.data() + static_cast<std::size_t>(rect.y) * width_ + rect.x,
                      width_ * 4, format, target, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // What was not handed over would stay missing where later frames do not change it.
  if (!rects_.empty() &&
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0)
    scaler_.invalidate();
}

}  // namespace tupix
