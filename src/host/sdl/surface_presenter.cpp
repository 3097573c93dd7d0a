/*
 * Each show lets the scaler write the changed parts of a frame as 32-bit pixels, lays the overlay
 * over those parts and passes the resulting rectangles to SDL. A surface of another pixel format
 * gets them through a staging buffer, converted rectangle by rectangle. The scaler's state and the
 * rendered overlay pieces last between calls, so a new surface, size or overlay resets both.
 */
#include "host/sdl/surface_presenter.h"

#include <algorithm>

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
  // The size is compared too, since a new surface may be allocated at the old one's address.
  if (surface != surface_ || surface->w != width_ || surface->h != height_) {
    scaler_.invalidate();
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    piecesDrawn_ = false;
  }
  scaler_.keepBandFree(captionBand(overlay_, width_, height_));
  Uint32 format = surface->format->format;
  // Both formats keep red, green and blue in the same bits of a 32-bit word, so no conversion is
  // needed.
  bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // SDL counts the pitch in bytes, the buffer in pixels: 2560 becomes 640. It can exceed the
  // width.
  PixelBuffer out{static_cast<std::uint32_t*>(surface->pixels), width_, height_,
                  surface->pitch / 4};
  if (!direct) {
    staging_.resize(static_cast<std::size_t>(width_) * height_);
    out = PixelBuffer{staging_.data(), width_, height_, width_};
  }
  const std::vector<OutputRect>& scaled = scaler_.draw(frame, out);
  drawn_.assign(scaled.begin(), scaled.end());
  if (!drawn_.empty()) drawOverlayOver(drawn_, out);
  rects_.clear();
  for (const OutputRect& rect : drawn_) {
    rects_.push_back(SDL_Rect{rect.x, rect.y, rect.width, rect.height});
    if (direct) continue;
    // Offsets here are in bytes: with 2 bytes a pixel and a pitch of 1280, (10, 2) starts at 2 *
    // 1280 + 10 * 2 = 2580.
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

void SurfacePresenter::setOverlay(const Overlay& overlay) {
  if (overlay == overlay_) return;
  overlay_ = overlay;
  piecesDrawn_ = false;
  // The picture moves when a caption comes or goes, and what was under a panel comes back.
  scaler_.invalidate();
}

void SurfacePresenter::drawOverlayOver(std::vector<OutputRect>& drawn, const PixelBuffer& out) {
  if (!piecesDrawn_) {
    pieces_ = tupix::drawOverlay(overlay_, width_, height_);
    piecesDrawn_ = true;
  }
  // Rectangles that only touch do not overlap: x 0 with width 10 ends before x 10.
  auto overlaps = [](const OutputRect& a, const OutputRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  };
  for (const OverlayPiece& piece : pieces_) {
    const OutputRect& place = piece.place;
    // A piece nothing reached is still intact on the surface. The list grows as pieces are copied,
    // so a later piece overlapping an earlier one is copied again and stays on top.
    if (std::none_of(drawn.begin(), drawn.end(),
                     [&](const OutputRect& rect) { return overlaps(rect, place); }))
      continue;
    for (int row = 0; row < place.height; ++row)
      std::copy_n(piece.pixels.begin() + static_cast<std::ptrdiff_t>(row) * place.width,
                  place.width,
                  out.pixels + static_cast<std::ptrdiff_t>(place.y + row) * out.pitch + place.x);
    drawn.push_back(place);
  }
}

}  // namespace tupix
