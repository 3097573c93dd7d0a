/*
 * Writes the outputs of a run: an event trace, numbered screen dumps, a text log of the screens
 * and the speaker's sound. Each output is optional, and calls for one that was never opened do
 * nothing. A screen passes through the dump first and then the text log, and a finished dump adds
 * its own line to the trace. Sound is produced lazily: each speaker change first renders the
 * samples before it, so changes have to come in tick order. Failures meet in one place that warns
 * and sets the failed flag.
 */
#include "host/record/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "host/record/dump.h"
#include "host/record/png.h"
#include "host/text/escaped.h"
#include "host/text/shown_text.h"
#include "machine/render.h"
#include "machine/trace_event.h"

namespace tupix {

namespace {

// Whether a file can be made in `folder`: a file of our own made and removed again. 0, or why not.
int probeWriting(const std::filesystem::path& folder) {
  const std::filesystem::path probe =
      folder / (".tupix-dumps." + std::to_string(::getpid()) + ".tmp");
  // O_EXCL refuses a file that is already there, so the unlink below can only remove the one made
  // here.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? 0 : errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

}  // namespace

Recorder::Recorder(Warn warn) : warn_(std::move(warn)) {
  // An empty std::function throws when called, so a default goes in here and report() can call it
  // unchecked.
  if (!warn_)
    warn_ = [](std::string_view text) {
      std::fprintf(stderr, "tupix: %.*s\n", static_cast<int>(text.size()), text.data());
    };
}

// Commits whatever is still open; a run whose outputs must not appear has to call abandon() first.
Recorder::~Recorder() {
  close();
}

void Recorder::report(const std::string& error) {
  failed_ = true;
  warn_(error);
}

bool Recorder::openTrace(const std::filesystem::path& path, std::string& error) {
  return trace_.open(path, error);
}

bool Recorder::setDumpFolder(const std::filesystem::path& folder, std::string& error) {
  std::error_code problem;
  std::filesystem::create_directories(folder, problem);
  // Told now rather than at the first dump, which may come long into the run.
  if (!problem && std::filesystem::is_directory(folder))
    if (int denied = probeWriting(folder))
      problem = std::error_code(denied, std::generic_category());
  if (problem || !std::filesystem::is_directory(folder)) {
    error = "cannot use " + escaped(folder.string()) +
            " for dumps: " + (problem ? problem.message() : std::string("not a directory"));
    return false;
  }
  // Set only after every check has passed, so a refused folder leaves the earlier setting as it
  // was.
  dumpFolder_ = folder;
  return true;
}

bool Recorder::openText(const std::filesystem::path& path, std::string& error) {
  return text_.open(path, error);
}

bool Recorder::openSound(const std::filesystem::path& path, std::string& error) {
  if (!wav_.open(path, kSampleRate, error)) return false;
  // An open sound file implies a synth: speaker() and renderSound() test only the file before they
  // use it.
  synth_.emplace();
  return true;
}

void Recorder::speaker(Tick tick, std::uint32_t divisor) {
  if (!wav_.isOpen()) return;
  // The samples before the change are rendered while the old divisor still holds.
  renderSound(Synth::finalBefore(tick));
  synth_->change(tick, divisor);
}

void Recorder::renderSound(std::uint64_t samples) {
  std::array<std::int16_t, 4096> chunk;
  std::string error;
  // The file is tested on each turn because a failed write drops it; the loop then ends after a
  // single report.
  while (wav_.isOpen() && synth_->position() < samples) {
    // The minimum is taken in 64 bits before narrowing: 10000 samples go out as 4096, 4096 and
    // 1808.
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunk.size(), samples - synth_->position()));
    synth_->render(chunk.data(), n);
    if (!wav_.write(chunk.data(), n, error)) report(error);
  }
}

void Recorder::endSound(Tick end) {
  if (!wav_.isOpen()) return;
  renderSound(Synth::sampleAt(end));
  std::string error;
  // Rendering may have dropped the file, so it is tested again before it is closed.
  if (wav_.isOpen() && !wav_.close(error)) report(error);
}

void Recorder::trace(Tick tick, std::string_view event) {
  if (!trace_.isOpen()) return;
  char number[24];
  auto [end, problem] = std::to_chars(number, number + sizeof number, tick);
  (void)problem;  // 20 digits always fit
  *end++ = ' ';
  // The first write that fails skips the rest of the line, which gives one report and not three.
  if (!trace_.write(number, static_cast<std::size_t>(end - number)) ||
      !trace_.write(event.data(), event.size()) || !trace_.write("\n", 1))
    report(trace_.error());
}

bool Recorder::writeDumpFile(const std::filesystem::path& path, const void* data,
                             std::size_t size) {
  std::string error;
  if (writeWholeFile(path, data, size, error)) return true;
  // The dumps stop at the first that fails; those written before stay complete.
  report(error);
  dumpFolder_.reset();
  return false;
}

void Recorder::screen(Tick tick, const Cga& cga, Moment moment) {
  ++screens_;
  dump(tick, cga);
  writeText(tick, cga, moment);
}

void Recorder::writeText(Tick tick, const Cga& cga, Moment moment) {
  if (!text_.isOpen()) return;
  const std::vector<std::string> lines = shownLines(cga);
  // A heading that says how many lines follow: a screen's line may read like a heading.
  std::string block = "screen " + std::to_string(screens_) +
                      (moment == Moment::Wait ? " wait" : " end") + " tick " +
                      std::to_string(tick) + " lines " + std::to_string(lines.size()) + "\n";
  for (const std::string& line : lines) block += line + "\n";
  block += "\n";
  if (!text_.write(block.data(), block.size())) report(text_.error());
}

void Recorder::dump(Tick tick, const Cga& cga) {
  if (!dumpFolder_) return;
  char name[16];
  // Numbered one ahead, as dumps_ counts finished dumps only: the first is 0001.
  std::snprintf(name, sizeof name, "%04d", dumps_ + 1);
  Frame frame;
  render(cga, RenderOptions{}, frame);
  std::vector<std::uint8_t> png;
  std::string error;
  if (!encodePng(frame, png, error)) {
    report("cannot write " + escaped((*dumpFolder_ / name).string()) + ".png: " + error);
    dumpFolder_.reset();
    return;
  }
  const std::string text = screenText(cga);
  // A copy, because writeDumpFile() resets dumpFolder_ on failure and the removal below still
  // needs the path.
  std::filesystem::path folder = *dumpFolder_;
  if (!writeDumpFile(folder / (std::string(name) + ".png"), png.data(), png.size())) return;
  if (!writeDumpFile(folder / (std::string(name) + ".txt"), text.data(), text.size())) {
    std::error_code ignored;  // half a dump is no dump
    std::filesystem::remove(folder / (std::string(name) + ".png"), ignored);
    return;
  }
  // Counted once both files are complete, so neither dumpCount() nor the trace includes half a
  // dump.
  ++dumps_;
  trace(tick, traceText(trace::Dump{dumps_}));
}

void Recorder::close() {
  std::string error;
  if (trace_.isOpen() && !trace_.commit(error)) report(error);
  if (text_.isOpen() && !text_.commit(error)) report(error);
  if (wav_.isOpen() && !wav_.close(error)) report(error);
}

void Recorder::abandon() {
  trace_.abandon();
  text_.abandon();
  wav_.abandon();
}

}  // namespace tupix
