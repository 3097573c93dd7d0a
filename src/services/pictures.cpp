#include "services/pictures.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "services/fatal_error.h"
#include "services/picture_file.h"
#include "services/records.h"

namespace tupix {

namespace {

// --- Loading ---------------------------------------------------------------------------------

[[noreturn]] void diskFailure(DosError error, ErrorCode notFound, std::string_view file) {
  fatalError(diskErrorCode(error, notFound), at::loadPicture, file);
}

// --- Drawing ---------------------------------------------------------------------------------

template <PutAction action>
inline void combine(std::uint8_t& screen, unsigned bits, unsigned mask) {
  if constexpr (action == PutAction::Pset)
    screen = static_cast<std::uint8_t>((screen & ~mask) | (bits & mask));
  else
    screen = static_cast<std::uint8_t>(screen ^ (bits & mask));
}

// Eight bytes as one word, the first byte in the top bits, as the pixels run. Spelled out
// byte by byte, which GCC and Clang make one load or store and a byte swap.
inline std::uint64_t loadWord(const std::uint8_t* at) {
  return std::uint64_t{at[0]} << 56 | std::uint64_t{at[1]} << 48 | std::uint64_t{at[2]} << 40 |
         std::uint64_t{at[3]} << 32 | std::uint64_t{at[4]} << 24 | std::uint64_t{at[5]} << 16 |
         std::uint64_t{at[6]} << 8 | std::uint64_t{at[7]};
}

inline void storeWord(std::uint8_t* at, std::uint64_t word) {
  at[0] = static_cast<std::uint8_t>(word >> 56);
  at[1] = static_cast<std::uint8_t>(word >> 48);
  at[2] = static_cast<std::uint8_t>(word >> 40);
  at[3] = static_cast<std::uint8_t>(word >> 32);
  at[4] = static_cast<std::uint8_t>(word >> 24);
  at[5] = static_cast<std::uint8_t>(word >> 16);
  at[6] = static_cast<std::uint8_t>(word >> 8);
  at[7] = static_cast<std::uint8_t>(word);
}

// Where one picture row lands: the screen bytes it touches and the masks of the first and last.
struct RowPlan {
  int shift;           // bits the picture moves right within the first screen byte
  int screenBytes;     // screen bytes a row touches
  int pictureBytes;    // picture bytes a row uses (spare bits of the last one ignored)
  unsigned firstMask;  // covered bits of the first screen byte
  unsigned lastMask;   // covered bits of the last screen byte
};

template <PutAction action>
inline void combineWord(std::uint8_t* screen, std::uint64_t bits, std::uint64_t mask) {
  std::uint64_t word = loadWord(screen);
  if constexpr (action == PutAction::Pset)
    storeWord(screen, (word & ~mask) | (bits & mask));
  else
    storeWord(screen, word ^ (bits & mask));
}

// Screen bytes 1 to last - 1 of a row, all of whose bits the picture covers: each takes the
// bits carried over from the picture byte before it. Eight bytes a step; the rest as the tail
// of one more step that ends at byte last - 1, masked to the bytes not yet drawn.
template <PutAction action>
void drawInnerBytes(std::uint8_t* screen, const std::uint8_t* picture, int shift, int last) {
  const int carry = 8 - shift;
  // Screen bytes i to i + 7 from picture bytes i - 1 to i + 7, all within the row.
  auto bitsAt = [&](int i) {
    std::uint64_t word = loadWord(picture + i);
    if (shift == 0) return word;
    return (loadWord(picture + i - 1) << carry) | (picture[i + 7] >> shift);
  };
  if (shift == 0 && action == PutAction::Pset) {
    std::memcpy(screen + 1, picture + 1, static_cast<std::size_t>(last - 1));
    return;
  }
  if (last - 1 < 8) {
    for (int i = 1; i < last; ++i) {
      unsigned bits = (static_cast<unsigned>(picture[i - 1]) << carry) | (picture[i] >> shift);
      combine<action>(screen[i], bits & 0xFFu, 0xFFu);
    }
    return;
  }
  int i = 1;
  for (; i + 8 <= last; i += 8) combineWord<action>(screen + i, bitsAt(i), ~std::uint64_t{0});
  if (i < last) {
    int tail = last - i;  // 1 to 7 bytes, the low ones of the word that ends at last - 1
    combineWord<action>(screen + last - 8, bitsAt(last - 8), ~std::uint64_t{0} >> (64 - 8 * tail));
  }
}

template <PutAction action>
void drawRow(std::uint8_t* screen, const std::uint8_t* picture, const RowPlan& plan) {
  const int s = plan.shift;
  const int last = plan.screenBytes - 1;
  if (last == 0) {
    combine<action>(screen[0], picture[0] >> s, plan.firstMask & plan.lastMask);
    return;
  }
  combine<action>(screen[0], picture[0] >> s, plan.firstMask);
  drawInnerBytes<action>(screen, picture, s, last);
  // The last byte may hold only carried bits, spilled past the picture's last byte.
  unsigned bits = static_cast<unsigned>(picture[last - 1]) << (8 - s);
  if (last < plan.pictureBytes) bits |= picture[last] >> s;
  combine<action>(screen[last], bits & 0xFFu, plan.lastMask);
}

template <PutAction action>
void drawRows(std::uint8_t* screen, const std::uint8_t* picture, std::size_t pictureStride,
              int rows, const RowPlan& plan) {
  for (int r = 0; r < rows; ++r) {
    drawRow<action>(screen, picture, plan);
    screen += Cga::kPictureStride;
    picture += pictureStride;
  }
}

void tracePut(Machine& machine, int x, int y, const ImageBuffer& image, PutAction action) {
  // Allocates nothing (the machine reuses its event text): drawing is on the animation's clock.
  machine.trace(
      trace::Put{x, y, image.name(),
                 action == PutAction::Pset ? trace::Put::Action::Pset : trace::Put::Action::Xor});
}

}  // namespace

void loadPicture(Machine& machine, std::string_view fileName, ImageBuffer& buffer) {
  Dos::Opened opened = machine.dos.open(fileName);
  if (opened.handle < 0) diskFailure(opened.error, ErrorCode::FileNotFound, fileName);
  // Closed when loading ends, also when it fails.
  struct Closer {
    Dos& dos;
    int handle;
    ~Closer() { dos.close(handle); }
  } closer{machine.dos, opened.handle};
  RecordReader file([&closer, fileName](std::uint8_t* out, std::size_t size) {
    DosError error = DosError::None;
    std::size_t got = closer.dos.read(closer.handle, out, size, error);
    if (error != DosError::None) diskFailure(error, ErrorCode::DiskMediaError, fileName);
    return got;
  });
  std::size_t length = 0;
  PictureFault fault =
      readPictureFile([&file](std::uint8_t* out, std::size_t size) { return file.read(out, size); },
                      buffer.bytes(), length);
  if (fault == PictureFault::EndsEarly)
    fatalError(ErrorCode::InputPastEnd, at::loadPicture, fileName);
  if (fault != PictureFault::None) fatalError(ErrorCode::BadFileMode, at::loadPicture, fileName);
  buffer.setName(std::string(fileName));
}

const PictureFileSlot* pictureFileSlot(std::string_view name) {
  for (const PictureFileSlot& slot : kPictureFiles)
    if (slot.name == name) return &slot;
  return nullptr;
}

Pictures::Pictures() {
  buffers_.reserve(kPictureFiles.size());
  for (const PictureFileSlot& slot : kPictureFiles) buffers_.emplace_back(slot.capacity);
}

ImageBuffer& Pictures::file(std::string_view name) {
  const PictureFileSlot* slot = pictureFileSlot(name);
  if (!slot) throw std::out_of_range("no picture file " + std::string(name));
  return buffers_[static_cast<std::size_t>(slot - kPictureFiles.data())];
}

const ImageBuffer& Pictures::file(std::string_view name) const {
  return const_cast<Pictures&>(*this).file(name);
}

void loadAllPictures(Machine& machine, Pictures& pictures) {
  for (const PictureFileSlot& slot : kPictureFiles)
    loadPicture(machine, slot.name, pictures.file(slot.name));
}

void putImage(Machine& machine, std::int16_t x, std::int16_t y, const ImageBuffer& image,
              PutAction action) {
  Cga& cga = machine.cga;
  if (cga.isText()) fatalError(ErrorCode::IllegalFunctionCall, at::putImage);
  const int bitsPerPixel = cga.bitsPerPixel();
  const int width = static_cast<int>(image.widthBits()) / bitsPerPixel;
  const int height = static_cast<int>(image.height());
  const int right = x + width - 1;
  const int bottom = y + height - 1;
  // A top-left corner off the screen is refused too: it would draw outside the picture.
  if (x < 0 || y < 0 || right < 0 || right >= cga.pictureWidth() || bottom < 0 ||
      bottom >= Cga::kPictureHeight || image.imageBytes() > image.capacity())
    fatalError(ErrorCode::IllegalFunctionCall, at::putImage);
  tracePut(machine, x, y, image, action);
  if (width == 0 || height == 0) return;

  const int rowBits = width * bitsPerPixel;
  const int startBit = x * bitsPerPixel;
  const int shift = startBit & 7;
  const int endBit = shift + rowBits;  // counted from the first screen byte's top bit
  const RowPlan plan{shift, (endBit + 7) / 8, (rowBits + 7) / 8, 0xFFu >> shift,
                     (0xFFu << ((8 - (endBit & 7)) & 7)) & 0xFFu};
  std::uint8_t* screen = cga.pictureForWriting() + y * Cga::kPictureStride + startBit / 8;
  const std::uint8_t* picture = image.bytes().data() + kImageHeaderBytes;
  if (action == PutAction::Pset)
    drawRows<PutAction::Pset>(screen, picture, image.rowBytes(), height, plan);
  else
    drawRows<PutAction::Xor>(screen, picture, image.rowBytes(), height, plan);
}

}  // namespace tupix
