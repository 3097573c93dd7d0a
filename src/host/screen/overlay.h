#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/screen/frame_scaler.h"

namespace tupix {

// What a window shows of its own beside the emulated picture, never in it: a caption in a band
// below the picture (feedback on the window's keys, why a run ended) and a panel over it (the
// window's keys). Drawn with the adapter's own 8 x 8 font, so the window needs no font library.
struct Overlay {
  std::string caption;             // UTF-8; empty: none
  std::vector<std::string> panel;  // its lines, the first as its heading; empty: none
  friend bool operator==(const Overlay&, const Overlay&) = default;
};

// A drawn part of the overlay: where it goes in the output and its opaque pixels, a row after
// the other, in the order asked for.
struct OverlayPiece {
  OutputRect place;
  std::vector<std::uint32_t> pixels;
};

// The rows below the picture that the overlay's caption takes in an output of this size; 0
// without a caption.
int captionBand(const Overlay& overlay, int width, int height);
// The overlay's pieces for an output of this size, the picture placed as placePicture() places
// it with the overlay's band.
std::vector<OverlayPiece> drawOverlay(const Overlay& overlay, int width, int height,
                                      PixelOrder order = PixelOrder::Argb);

}  // namespace tupix
