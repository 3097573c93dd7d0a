/*
 * Shows a frame by turning its colour numbers into pixels in a streaming texture, enlarging that
 * by whole multiples into a second texture and stretching the result smoothly onto the window,
 * with the overlay on top. Textures are kept from frame to frame beside the size they were made
 * for, and are made again once that size no longer matches. Dropping them is therefore enough to
 * force a full rebuild on the next show. Drawing divides by the picture's size, so it runs only
 * after show has the picture texture.
 */
#include "host/sdl/renderer_presenter.h"

#include <algorithm>

#include "host/screen/frame_scaler.h"

namespace tupix {

std::unique_ptr<RendererPresenter> RendererPresenter::open(SDL_Window* window) {
  // No vertical sync: presenting must never hold up the program's clock.
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) return nullptr;
  return std::unique_ptr<RendererPresenter>(new RendererPresenter(renderer));
}

RendererPresenter::~RendererPresenter() {
  // Before the renderer, which frees the textures it still owns and would leave these handles
  // dangling.
  dropTextures();
  SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::dropTextures() {
  if (picture_) SDL_DestroyTexture(picture_);
  if (intermediate_) SDL_DestroyTexture(intermediate_);
  picture_ = intermediate_ = nullptr;
  pictureWidth_ = pictureHeight_ = intermediateWidth_ = intermediateHeight_ = 0;
  for (const PieceTexture& piece : pieces_) SDL_DestroyTexture(piece.texture);
  pieces_.clear();
  piecesWidth_ = piecesHeight_ = 0;
}

void RendererPresenter::setOverlay(const Overlay& overlay) {
  if (overlay == overlay_) return;
  overlay_ = overlay;
  for (const PieceTexture& piece : pieces_) SDL_DestroyTexture(piece.texture);
  pieces_.clear();
  // A zero size matches no real output, so the next draw makes the pieces anew.
  piecesWidth_ = piecesHeight_ = 0;
}

void RendererPresenter::drawOverlay(int outputWidth, int outputHeight) {
  if (outputWidth != piecesWidth_ || outputHeight != piecesHeight_) {
    for (const PieceTexture& piece : pieces_) SDL_DestroyTexture(piece.texture);
    pieces_.clear();
    for (const OverlayPiece& piece : tupix::drawOverlay(overlay_, outputWidth, outputHeight)) {
      const OutputRect& at = piece.place;
      // SDL makes no texture without an area.
      if (at.width <= 0 || at.height <= 0) continue;
      SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STATIC, at.width, at.height);
      if (!texture) continue;
      SDL_UpdateTexture(texture, nullptr, piece.pixels.data(),
                        at.width * static_cast<int>(sizeof(std::uint32_t)));
      pieces_.push_back(PieceTexture{texture, SDL_Rect{at.x, at.y, at.width, at.height}});
    }
    // Noted even if a piece failed, so it is not retried on every frame.
    piecesWidth_ = outputWidth;
    piecesHeight_ = outputHeight;
  }
  for (const PieceTexture& piece : pieces_)
    SDL_RenderCopy(renderer_, piece.texture, nullptr, &piece.place);
}

// The target flag also picks which remembered size is compared and updated, so it must agree with
// the texture passed. After a failure the texture is null and its size zero, and the next call
// tries again.
bool RendererPresenter::ensureTexture(SDL_Texture*& texture, int width, int height, bool target,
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

void RendererPresenter::show(const Frame& frame) {
  // Without a texture the frame is skipped and the window keeps its last picture.
  if (!ensureTexture(picture_, frame.width, frame.height, false, SDL_ScaleModeNearest)) return;
  pixels_.resize(frame.colours.size());
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    pixels_[i] = 0xFF000000u | kCgaColours[frame.colours[i] & 15];
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(),
                    frame.width * static_cast<int>(sizeof(std::uint32_t)));
  draw();
}

void RendererPresenter::draw() {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  Placement place =
      placePicture(outputWidth, outputHeight, captionBand(overlay_, outputWidth, outputHeight));
  SDL_Rect destination{place.x, place.y, place.width, place.height};

  // Rounded down, and at least 1 for a window smaller than the picture: 320x200 placed at
  // 1440x1080 gives 4 and 5, so 1280x1000 is then stretched smoothly.
  int across = std::max(1, place.width / pictureWidth_);
  int down = std::max(1, place.height / pictureHeight_);
  SDL_Texture* source = picture_;
  // If this fails, the picture is stretched directly, by nearest neighbour.
  if (ensureTexture(intermediate_, pictureWidth_ * across, pictureHeight_ * down, true,
                    SDL_ScaleModeLinear) &&
      SDL_SetRenderTarget(renderer_, intermediate_) == 0) {
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    // Back to the window, or everything below would land in the texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    source = intermediate_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &destination);
  drawOverlay(outputWidth, outputHeight);
  SDL_RenderPresent(renderer_);
}

}  // namespace tupix
