/*
 * Streams 16-bit mono samples into a WAV file. Opening writes a header for zero samples, each
 * write appends and counts, and closing puts a header with the final sizes over the first one
 * before the file is committed.
 */
#include "host/record/wav.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tupix {

namespace {

// The RIFF size leaves out its own first 8 bytes, so it is 36 plus the data; that limits a file to
// 2147483629 samples.
constexpr std::size_t kHeaderSize = 44;
// The largest data chunk whose RIFF size still fits in 32 bits.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - (kHeaderSize - 8)) / 2;

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

std::array<std::uint8_t, kHeaderSize> header(int sampleRate, std::uint64_t samples) {
  // The cast loses nothing, since write() keeps the count within kMaxSamples. 100 samples give 200
  // data bytes and a RIFF size of 236.
  const auto dataBytes = static_cast<std::uint32_t>(samples * 2);
  std::array<std::uint8_t, kHeaderSize> h{};
  std::memcpy(h.data(), "RIFF", 4);
  put32(h.data() + 4, static_cast<std::uint32_t>(kHeaderSize - 8) + dataBytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  put32(h.data() + 16, 16);  // format chunk size
  put16(h.data() + 20, 1);   // PCM
  put16(h.data() + 22, 1);   // mono
  put32(h.data() + 24, static_cast<std::uint32_t>(sampleRate));
  put32(h.data() + 28, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
  put16(h.data() + 32, 2);                                           // bytes per frame
  put16(h.data() + 34, 16);                                          // bits per sample
  std::memcpy(h.data() + 36, "data", 4);
  put32(h.data() + 40, dataBytes);
  return h;
}

}  // namespace

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, std::string& error) {
  if (!file_.open(path, error)) return false;
  sampleRate_ = sampleRate;
  samples_ = 0;
  const auto h = header(sampleRate, 0);
  if (!file_.write(h.data(), h.size())) {
    error = file_.error();
    return false;
  }
  return true;
}

bool WavWriter::write(const std::int16_t* samples, std::size_t count, std::string& error) {
  // A file already dropped or closed counts as success, so a failure is told only once.
  if (!file_.isOpen()) return true;
  // samples_ never exceeds the limit, so the subtraction cannot wrap; at the limit count becomes
  // 0.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxSamples - samples_));
  std::array<std::uint8_t, 8192> bytes;
  for (std::size_t done = 0; done < count;) {
    // Two bytes a sample, so 5000 samples go as 4096 and 904.
    const std::size_t n = std::min(count - done, bytes.size() / 2);
    for (std::size_t i = 0; i < n; ++i)
      put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[done + i]));
    if (!file_.write(bytes.data(), 2 * n)) {
      error = file_.error();
      return false;
    }
    done += n;
  }
  samples_ += count;
  return true;
}

bool WavWriter::close(std::string& error) {
  if (!file_.isOpen()) return true;
  const auto h = header(sampleRate_, samples_);
  // The header has the same 44 bytes as the first one, so the samples behind it stay untouched.
  if (!file_.writeAt(0, h.data(), h.size())) {
    error = file_.error();
    return false;
  }
  return file_.commit(error);
}

}  // namespace tupix
