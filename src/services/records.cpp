/*
 * Serves reads of any size from one record buffer, refilled from the source when at_ reaches its
 * end.
 */
#include "services/records.h"

#include <algorithm>
#include <cstring>

namespace tupix {

bool RecordReader::read(std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    if (at_ == kRecordBytes && !nextRecord()) return false;
    std::size_t take = std::min(size, kRecordBytes - at_);
    std::memcpy(out, record_.data() + at_, take);
    at_ += take;
    out += take;
    size -= take;
  }
  return true;
}

bool RecordReader::nextRecord() {
  if (ended_) return false;
  record_.fill(0);
  std::size_t got = source_(record_.data(), kRecordBytes);
  // A 130-byte file thus yields 256 bytes; the next read returns false without calling the source.
  if (got < kRecordBytes) ended_ = true;
  if (got == 0) return false;
  at_ = 0;
  return true;
}

}  // namespace tupix
