// putImage against a plain copy of the same number of bytes: a full-screen picture at x = 0
// and an animation frame at x = 130, where every byte is shifted and masked.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "services/pictures.h"

namespace tupix {
namespace {

// A host on which no time passes and nothing is watched.
class StillHost : public Host {
 public:
  Tick now() const override { return 0; }
  void idle(KeyboardBuffer&, Tick, Tick) override {}
  void sleepUntil(KeyboardBuffer&, Tick) override {}
};

struct Shape {
  int x, y, width, height;
};
constexpr Shape kFullScreen{0, 0, 320, 200};
constexpr Shape kFrame{130, 40, 64, 33};  // 4 + 33 x 16 = 532 bytes, a frame buffer's capacity

ImageBuffer makeImage(const Shape& shape) {
  std::size_t rowBytes = static_cast<std::size_t>(shape.width + 3) / 4;
  ImageBuffer image(4 + rowBytes * static_cast<std::size_t>(shape.height));
  auto bytes = image.bytes();
  bytes[0] = static_cast<std::uint8_t>(2 * shape.width);
  bytes[1] = static_cast<std::uint8_t>((2 * shape.width) >> 8);
  bytes[2] = static_cast<std::uint8_t>(shape.height);
  for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  image.setName("BENCH.DAT");
  return image;
}

void putImageBench(benchmark::State& state, Shape shape, PutAction action) {
  StillHost host;
  Machine machine(host, ".", 4);
  ImageBuffer image = makeImage(shape);
  for (auto _ : state) {
    putImage(machine, static_cast<std::int16_t>(shape.x), static_cast<std::int16_t>(shape.y), image,
             action);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(image.capacity() - 4));
}

void plainCopyBench(benchmark::State& state, Shape shape) {
  StillHost host;
  Machine machine(host, ".", 4);
  ImageBuffer image = makeImage(shape);
  std::size_t size = image.capacity() - 4;
  for (auto _ : state) {
    std::memcpy(machine.cga.pictureForWriting(), image.bytes().data() + 4, size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
}

// The same rectangle copied a row at a time into its screen rows: the least any drawing in this
// layout can cost.
void rowCopyBench(benchmark::State& state, Shape shape) {
  StillHost host;
  Machine machine(host, ".", 4);
  ImageBuffer image = makeImage(shape);
  std::size_t rowBytes = image.rowBytes();
  for (auto _ : state) {
    std::uint8_t* screen = machine.cga.pictureForWriting() + shape.y * Cga::kPictureStride;
    const std::uint8_t* picture = image.bytes().data() + 4;
    for (int r = 0; r < shape.height; ++r) {
      std::memcpy(screen + shape.x / 4, picture, rowBytes);
      screen += Cga::kPictureStride;
      picture += rowBytes;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(image.capacity() - 4));
}

BENCHMARK_CAPTURE(putImageBench, full_screen_x0_pset, kFullScreen, PutAction::Pset);
BENCHMARK_CAPTURE(putImageBench, full_screen_x0_xor, kFullScreen, PutAction::Xor);
BENCHMARK_CAPTURE(plainCopyBench, full_screen_bytes, kFullScreen);
BENCHMARK_CAPTURE(rowCopyBench, full_screen_rows, kFullScreen);
BENCHMARK_CAPTURE(putImageBench, frame_x130_pset, kFrame, PutAction::Pset);
BENCHMARK_CAPTURE(putImageBench, frame_x130_xor, kFrame, PutAction::Xor);
BENCHMARK_CAPTURE(plainCopyBench, frame_bytes, kFrame);
BENCHMARK_CAPTURE(rowCopyBench, frame_rows, kFrame);

}  // namespace
}  // namespace tupix
