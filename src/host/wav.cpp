/*
 * Streams 16-bit samples to disk as a WAV file whose length is not known until the end. open()
 * writes a header for zero samples to hold its 44 bytes, write() appends data and counts the
 * samples, and close() goes back to the start and writes the header again with the real sizes. A
 * failed write is only remembered in failed_, so the caller learns of it from close().
 */
#include "host/wav.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace tupix {

namespace {

constexpr std::size_t kHeaderSize = 44;
// The largest data chunk whose RIFF size still fits in 32 bits.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - (kHeaderSize - 8)) / 2;

// WAV numbers are little-endian; shifting the bytes out gives the same file whatever the host's
// byte order: 0x1234 becomes 34 12.
void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

std::array<std::uint8_t, kHeaderSize> header(int sampleRate, std::uint64_t samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples * 2);
  std::array<std::uint8_t, kHeaderSize> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 3 samples give 36 + 6 = 42.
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

WavWriter::~WavWriter() {
  std::string ignored;
  close(ignored);
}

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  sampleRate_ = sampleRate;
  samples_ = 0;
  const auto h = header(sampleRate, 0);
  failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
  return true;
}

void WavWriter::write(const std::int16_t* samples, std::size_t count) {
  if (!file_) return;
  // Keeps the header's 32-bit sizes from overflowing: once samples_ has reached kMaxSamples, count
  // becomes 0 and the loop does not run.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxSamples - samples_));
  std::array<std::uint8_t, 8192> bytes;
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(count - done, bytes.size() / 2);
    for (std::size_t i = 0; i < n; ++i)
      put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[done + i]));
    if (std::fwrite(bytes.data(), 2, n, file_) != n) failed_ = true;
    done += n;
  }
  samples_ += count;
}

bool WavWriter::close(std::string& error) {
  if (!file_) return true;
  const auto h = header(sampleRate_, samples_);
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(h.data(), 1, h.size(), file_) == h.size();
  // fclose() stands before `ok` so that the file is closed even after an earlier failure. It also
  // flushes buffered data, so its own result counts.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) error = "cannot write " + path_.string() + ": " + std::strerror(errno);
  return ok;
}

}  // namespace tupix
