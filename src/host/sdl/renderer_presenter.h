#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/sdl/presenter.h"

namespace tupix {

// Draws through SDL's accelerated renderer: the frame goes to the graphics card at its native
// resolution, which scales it there, whole multiples by nearest neighbour into a texture and
// that smoothly to the 4:3 area.
class RendererPresenter : public Presenter {
 public:
  // Nullptr when the window has no accelerated renderer.
  static std::unique_ptr<RendererPresenter> open(SDL_Window* window);
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  void show(const Frame& frame) override;
  // Also after a device reset, when the textures are gone.
  void windowChanged() override { dropTextures(); }
  void setOverlay(const Overlay& overlay) override;

 private:
  explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  void draw();
  bool ensureTexture(SDL_Texture*& texture, int width, int height, bool target, SDL_ScaleMode mode);
  void dropTextures();
  // The overlay's pieces as textures, made for the output's size.
  void drawOverlay(int outputWidth, int outputHeight);

  SDL_Renderer* renderer_;
  SDL_Texture* picture_ = nullptr;       // native resolution
  SDL_Texture* intermediate_ = nullptr;  // whole multiples of it
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int intermediateWidth_ = 0;
  int intermediateHeight_ = 0;
  std::vector<std::uint32_t> pixels_;
  Overlay overlay_;
  struct PieceTexture {
    SDL_Texture* texture;
    SDL_Rect place;
  };
  std::vector<PieceTexture> pieces_;
  int piecesWidth_ = 0;  // the output's size they were made for
  int piecesHeight_ = 0;
};

}  // namespace tupix
