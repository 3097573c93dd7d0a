#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/screen/frame_scaler.h"
#include "host/sdl/presenter.h"

namespace tupix {

// Scales frames itself into the window's surface and hands the system only the rows that
// changed. No OpenGL: where the only OpenGL is a software one, this costs a fraction of its
// memory and time.
class SurfacePresenter : public Presenter {
 public:
  // Nullptr when the window has no surface to draw into.
  static std::unique_ptr<SurfacePresenter> open(SDL_Window* window);

  void show(const Frame& frame) override;
  void windowChanged() override { scaler_.invalidate(); }
  void setOverlay(const Overlay& overlay) override;

 private:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  // Puts the overlay's pieces that the parts just drawn reach over them, and adds them to those
  // parts.
  void drawOverlayOver(std::vector<OutputRect>& drawn, const PixelBuffer& out);

  SDL_Window* window_;
  FrameScaler scaler_;
  // The surface last drawn into: after a resize the window has a new one.
  SDL_Surface* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> staging_;  // for surfaces of other pixel formats
  std::vector<OutputRect> drawn_;
  std::vector<SDL_Rect> rects_;
  Overlay overlay_;
  std::vector<OverlayPiece> pieces_;  // for the surface's size
  bool piecesDrawn_ = false;
};

}  // namespace tupix
