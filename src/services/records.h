#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace tupix {

// Files opened for input are read a record of this many bytes at a time.
inline constexpr std::size_t kRecordBytes = 128;

// A file read a record at a time, its short last record counting as filled up with zeros.
class RecordReader {
 public:
  // Fills up to `size` bytes, fewer only at the end of the file.
  using Source = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;

  explicit RecordReader(Source source) : source_(std::move(source)) {}

  // Copies `size` bytes; false when the records run out first.
  bool read(std::uint8_t* out, std::size_t size);

 private:
  bool nextRecord();

  Source source_;
  std::array<std::uint8_t, kRecordBytes> record_{};
  std::size_t at_ = kRecordBytes;
  bool ended_ = false;
};

}  // namespace tupix
