/*
 * Gives the emulated program its disk and tells what a program file asks of the loader. Dos::open
 * looks a name up through find, which falls back on sameDosName when the exact spelling is absent,
 * and returns a number that read and close take. files_ owns the C stream behind that number until
 * close, closeAll or the destructor. parseDosName and inspectProgram need no Dos object. Failures
 * come back as values, with errno translated by dosErrorFromErrno.
 */
#include "machine/dos.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace tupix {

namespace {

char upper(char c) {
  // Works on A-Z alone and ignores the locale, so bytes above 127 compare as they are.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  // The overload with an error code makes a missing or unreachable path false instead of an
  // exception.
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

bool sameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

DosName parseDosName(std::string_view text) {
  DosName result;
  // The prefix is dropped before the other checks, so "c:numo.exe" goes on as "numo.exe".
  if (text.size() >= 2 && text[1] == ':') {
    // Drive C is the only drive there is.
    if (upper(text[0]) != 'C') {
      result.problem = DosName::Problem::NoSuchDrive;
      return result;
    }
    text.remove_prefix(2);
  }
  // Tested before the separators, so a name with both, such as "\*.EXE", is reported as Wildcard.
  if (text.find_first_of("?*") != std::string_view::npos) {
    result.problem = DosName::Problem::Wildcard;
    return result;
  }
  if (text.find_first_of("/\\") != std::string_view::npos) {
    result.problem = DosName::Problem::Path;
    return result;
  }
  std::size_t dot = text.find('.');
  // Without a dot, dot is npos and substr takes the whole text. ".EXE" leaves no name and is
  // Empty, while "NUMO." gives the same result as "NUMO".
  std::string_view name = text.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if (name.empty()) {
    result.problem = DosName::Problem::Empty;
    return result;
  }
  // DOS keeps the first 8 and 3 characters of longer names.
  for (char c : name.substr(0, 8)) result.name += upper(c);
  // "chemistry.data" ends as CHEMISTR and DAT.
  for (char c : extension.substr(0, 3)) result.extension += upper(c);
  return result;
}

std::optional<std::vector<std::uint8_t>> readFileStart(const std::filesystem::path& path,
                                                       std::size_t most) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(most);
  // The buffer starts at the full request and shrinks to what fread delivered, so its size tells
  // the caller how much was there.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
  return bytes;
}

ProgramFile inspectProgram(const std::filesystem::path& path) {
  ProgramFile result;
  // Zero-filled, because a short file overwrites only its first bytes; got says how many are real.
  std::array<unsigned char, 28> header{};
  std::size_t got = 0;
  if (std::optional<std::vector<std::uint8_t>> start = readFileStart(path, header.size())) {
    got = start->size();
    std::copy(start->begin(), start->end(), header.begin());
  }
  std::error_code error;
  std::uintmax_t fileSize = std::filesystem::file_size(path, error);
  // With no size to be had, the bytes actually read stand in for it.
  if (error) fileSize = got;
  if (got >= 2 && header[0] == 'M' && header[1] == 'Z') {
    result.kind = ProgramFile::Kind::DosExe;
    // The fields below reach up to byte 25, so a partial header is not decoded and the sizes stay
    // 0.
    if (got < header.size()) {
      result.truncated = true;
      return result;
    }
    auto word = [&](int at) {
      // Words are stored low byte first: 34h, 12h reads as 1234h.
      return static_cast<std::uint32_t>(header[at] | header[at + 1] << 8);
    };
    std::uint32_t lastPageBytes = word(2);
    std::uint32_t pages = word(4);
    std::uint32_t relocations = word(6);
    // The header states its own size and the extra memory in units of 16 bytes.
    std::uint32_t headerBytes = word(8) * 16;
    std::uint32_t minExtra = word(10) * 16;
    std::uint32_t relocationTable = word(24);
    std::uint32_t fileBytes = pages * 512;
    // Only the low nine bits count: a last page of 512 bytes is a whole page, like 0.
    std::uint32_t partialPage = lastPageBytes & 511;
    // With 3 pages and 100 bytes in the last, 1536 - 412 leaves 1124 bytes; a 512-byte header then
    // leaves a load image of 612.
    if (partialPage != 0 && pages > 0) fileBytes -= 512 - partialPage;
    // The sizes are unsigned, so a header larger than the image must give 0 rather than wrap
    // around.
    result.loadBytes = fileBytes > headerBytes ? fileBytes - headerBytes : 0;
    result.minExtraBytes = minExtra;
    // The file has to reach the end of the image, of the header and of the relocation table, which
    // takes 4 bytes an entry.
    result.truncated = fileSize < fileBytes || fileSize < headerBytes ||
                       fileSize < relocationTable + 4 * relocations;
    return result;
  }
  result.kind = ProgramFile::Kind::Other;
  return result;
}

Dos::Dos(std::filesystem::path directory) : directory_(std::move(directory)) {}

Dos::~Dos() {
  closeAll();
}

std::optional<std::filesystem::path> Dos::find(std::string_view name) const {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
      name == "..")
    return std::nullopt;
  std::filesystem::path exact = directory_ / std::string(name);
  // Where the host tells letter case apart, "data" and "DATA" can both exist; the spelling asked
  // for is taken before the directory is searched.
  if (isRegularFile(exact)) return exact;
  std::error_code error;
  std::vector<std::filesystem::path> matches;
  // A directory that cannot be opened yields an empty loop, and so no match.
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    std::string entryName = entry.path().filename().string();
    if (sameDosName(entryName, name) && isRegularFile(entry.path()))
      matches.push_back(entry.path());
  }
  if (matches.empty()) return std::nullopt;
  // Several spellings of one name: take the same one every time.
  return *std::min_element(matches.begin(), matches.end());
}

DosError dosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EISDIR:
      return DosError::NotFound;
    case ENODEV:
    case ENXIO:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    // Conditions that may pass by themselves are reported like an absent device: the drive is not
    // ready.
    case EAGAIN:
    case EBUSY:
    case ETIMEDOUT:
      return DosError::NotReady;
    default:
      return DosError::MediaError;
  }
}

Dos::Opened Dos::open(std::string_view name) {
  std::optional<std::filesystem::path> path = find(name);
  if (!path) return Opened{-1, DosError::NotFound};
  std::FILE* file = std::fopen(path->c_str(), "rb");
  // errno is read straight after fopen, before another call can change it.
  if (!file) return Opened{-1, dosErrorFromErrno(errno)};
  // Numbers only count up, so a closed handle finds nothing instead of a file opened later.
  int handle = nextHandle_++;
  files_[handle] = file;
  return Opened{handle, DosError::None};
}

std::size_t Dos::read(int handle, void* buffer, std::size_t size, DosError& error) {
  error = DosError::None;
  auto it = files_.find(handle);
  if (it == files_.end()) {
    error = DosError::NotFound;
    return 0;
  }
  std::size_t got = std::fread(buffer, 1, size, it->second);
  // A short count alone is just the end of the file; ferror tells a failed read from it.
  if (got < size && std::ferror(it->second)) error = dosErrorFromErrno(errno);
  return got;
}

void Dos::close(int handle) {
  auto it = files_.find(handle);
  // An unknown or already closed handle is ignored, so a stream is not closed twice.
  if (it == files_.end()) return;
  std::fclose(it->second);
  files_.erase(it);
}

void Dos::closeAll() {
  for (auto& [handle, file] : files_) std::fclose(file);
  // Emptied so that the destructor, which calls this again, finds nothing left to close.
  files_.clear();
}

}  // namespace tupix
