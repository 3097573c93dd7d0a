#include "host/screen/overlay.h"

#include <algorithm>
#include <string_view>

#include "host/text/cp437.h"
#include "machine/font.h"

namespace tupix {

namespace {

constexpr int kGlyph = 8;
constexpr std::uint8_t kUnknown = '?';
// The colour numbers of the overlay: the adapter's own colours.
constexpr std::uint8_t kBackground = 0;  // black
constexpr std::uint8_t kText = 7;        // light grey
constexpr std::uint8_t kHeading = 15;    // white
constexpr std::uint8_t kFrame = 8;       // dark grey

// The size of the font's pixels for an output this high: a glyph's height in a band of about
// a thirtieth of it, as the picture's text rows are a twenty-fifth of the picture.
int fontScale(int height) {
  return std::max(1, height / 480);
}

// Code page 437 for UTF-8 text; what it lacks shows as "?".
std::string toCp437(std::string_view utf8) {
  std::string codes;
  std::size_t at = 0;
  while (at < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[at]);
    int length = lead < 0x80       ? 1
                 : lead >> 5 == 6  ? 2
                 : lead >> 4 == 14 ? 3
                 : lead >> 3 == 30 ? 4
                                   : 1;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      if (at + k >= utf8.size() || (static_cast<unsigned char>(utf8[at + k]) & 0xC0) != 0x80) {
        c = U'\uFFFD';
        length = k;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    std::optional<std::uint8_t> code = cp437ForTyped(c);
    codes.push_back(static_cast<char>(code.value_or(kUnknown)));
  }
  return codes;
}

// Text that takes more than `columns` characters loses its middle, so that both ends (a
// folder and a file name) stay.
std::string fitted(std::string text, int columns) {
  if (columns <= 0) return {};
  if (static_cast<int>(text.size()) <= columns) return text;
  if (columns <= 3) return text.substr(0, static_cast<std::size_t>(columns));
  std::size_t keep = static_cast<std::size_t>(columns - 3);
  std::size_t head = keep / 2;
  return text.substr(0, head) + "..." + text.substr(text.size() - (keep - head));
}

// A piece of one colour to draw text and frames into.
class Canvas {
 public:
  Canvas(OutputRect place, PixelOrder order, std::uint8_t background) : order_(order) {
    piece_.place = place;
    piece_.pixels.assign(static_cast<std::size_t>(place.width) * place.height,
                         pixelColour(background, order));
  }
  void fill(int x, int y, int width, int height, std::uint8_t colour) {
    std::uint32_t pixel = pixelColour(colour, order_);
    int right = std::min(x + width, piece_.place.width);
    int bottom = std::min(y + height, piece_.place.height);
    for (int row = std::max(y, 0); row < bottom; ++row)
      for (int column = std::max(x, 0); column < right; ++column)
        piece_.pixels[static_cast<std::size_t>(row) * piece_.place.width + column] = pixel;
  }
  // Code page 437 text with its top left at (x, y), each font pixel `scale` pixels square.
  void text(int x, int y, std::string_view codes, int scale, std::uint8_t colour) {
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const std::uint8_t* glyph = fontGlyph(static_cast<std::uint8_t>(codes[k]));
      int left = x + static_cast<int>(k) * kGlyph * scale;
      for (int row = 0; row < kGlyph; ++row)
        for (int bit = 0; bit < kGlyph; ++bit)
          if (glyph[row] & (0x80 >> bit))
            fill(left + bit * scale, y + row * scale, scale, scale, colour);
    }
  }
  OverlayPiece take() { return std::move(piece_); }

 private:
  PixelOrder order_;
  OverlayPiece piece_;
};

// A caption's text in lines of at most `columns`, broken between words where it can, at most
// kCaptionLines of them; what does not fit loses its middle.
constexpr int kCaptionLines = 3;

std::vector<std::string> captionLines(const std::string& caption, int columns) {
  std::string codes = toCp437(caption);
  std::vector<std::string> lines;
  if (columns <= 0) return lines;
  std::string_view rest = codes;
  while (!rest.empty() && static_cast<int>(lines.size()) < kCaptionLines - 1 &&
         static_cast<int>(rest.size()) > columns) {
    std::size_t cut = rest.rfind(' ', static_cast<std::size_t>(columns));
    if (cut == std::string_view::npos || cut == 0) cut = static_cast<std::size_t>(columns);
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  if (!rest.empty()) lines.push_back(fitted(std::string(rest), columns));
  return lines;
}

int captionColumns(int width, int scale) {
  return width / (kGlyph * scale) - 2;
}

OverlayPiece drawCaption(const std::string& caption, int width, int height, PixelOrder order) {
  int band = captionBand(Overlay{caption, {}}, width, height);
  int scale = fontScale(height);
  std::vector<std::string> lines = captionLines(caption, captionColumns(width, scale));
  Canvas canvas(OutputRect{0, height - band, width, band}, order, kBackground);
  int pitch = kGlyph * scale * 3 / 2;
  int top = (band - static_cast<int>(lines.size()) * pitch) / 2 + (pitch - kGlyph * scale) / 2;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    int textWidth = static_cast<int>(lines[k].size()) * kGlyph * scale;
    canvas.text((width - textWidth) / 2, top + static_cast<int>(k) * pitch, lines[k], scale, kText);
  }
  return canvas.take();
}

OverlayPiece drawPanel(const std::vector<std::string>& lines, const Placement& picture, int height,
                       PixelOrder order) {
  std::vector<std::string> codes;
  int columns = 0;
  for (const std::string& line : lines) {
    codes.push_back(toCp437(line));
    columns = std::max(columns, static_cast<int>(codes.back().size()));
  }
  // Two columns of margin on each side, a row above and below, half a row between lines and a
  // blank row under the heading; larger than a caption, for reading at a distance.
  int across = columns + 4;
  int halfRows = 3 * static_cast<int>(codes.size()) + 4;
  int scale = std::max(1, height / 320);
  while (scale > 1 && (across * kGlyph * scale > picture.width ||
                       halfRows * kGlyph * scale / 2 > picture.height))
    --scale;
  int cell = kGlyph * scale;
  int width = std::min(across * cell, picture.width);
  int tall = std::min(halfRows * cell / 2, picture.height);
  Canvas canvas(OutputRect{picture.x + (picture.width - width) / 2,
                           picture.y + (picture.height - tall) / 2, width, tall},
                order, kBackground);
  int line = std::max(1, scale);
  canvas.fill(0, 0, width, line, kFrame);
  canvas.fill(0, tall - line, width, line, kFrame);
  canvas.fill(0, 0, line, tall, kFrame);
  canvas.fill(width - line, 0, line, tall, kFrame);
  int fit = width / cell - 4;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    int halfRow = k == 0 ? 2 : 3 * static_cast<int>(k) + 3;
    canvas.text(2 * cell, halfRow * cell / 2, fitted(codes[k], fit), scale,
                k == 0 ? kHeading : kText);
  }
  return canvas.take();
}

}  // namespace

int captionBand(const Overlay& overlay, int width, int height) {
  if (overlay.caption.empty() || width <= 0 || height <= 0) return 0;
  // Its lines a row and a half apart, and half a row more around them.
  int scale = fontScale(height);
  auto lines = static_cast<int>(captionLines(overlay.caption, captionColumns(width, scale)).size());
  return std::min(height / 2, scale * (lines * kGlyph * 3 / 2 + kGlyph / 2));
}

std::vector<OverlayPiece> drawOverlay(const Overlay& overlay, int width, int height,
                                      PixelOrder order) {
  std::vector<OverlayPiece> pieces;
  if (width <= 0 || height <= 0) return pieces;
  if (!overlay.caption.empty())
    pieces.push_back(drawCaption(overlay.caption, width, height, order));
  if (!overlay.panel.empty()) {
    Placement picture = placePicture(width, height, captionBand(overlay, width, height));
    if (picture.width > 0 && picture.height > 0)
      pieces.push_back(drawPanel(overlay.panel, picture, height, order));
  }
  return pieces;
}

}  // namespace tupix
