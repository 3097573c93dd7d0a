/*
 * Records a run as a line-by-line trace, numbered screen dumps and a sound file. Each output is
 * written only once its open or set method has succeeded. Dumps also leave a line in the trace,
 * and speaker changes make the synth render all earlier samples first, so they have to come in
 * tick order.
 */
#include "host/recorder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/dump.h"
#include "host/png.h"
#include "machine/render.h"

namespace tupix {

Recorder::~Recorder() {
  close();
}

bool Recorder::openTrace(const std::filesystem::path& path, std::string& error) {
  trace_ = std::fopen(path.c_str(), "w");
  if (!trace_) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool Recorder::setDumpFolder(const std::filesystem::path& folder, std::string& error) {
  std::error_code problem;
  std::filesystem::create_directories(folder, problem);
  if (problem || !std::filesystem::is_directory(folder)) {
    error = "cannot use " + folder.string() +
            " for dumps: " + (problem ? problem.message() : std::string("not a directory"));
    return false;
  }
  dumpFolder_ = folder;
  return true;
}

bool Recorder::openSound(const std::filesystem::path& path, std::string& error) {
  if (!wav_.open(path, Synth::kSampleRate, error)) return false;
  // Made only once the file is open, so an open file means that synth_ may be used.
  synth_.emplace();
  return true;
}

void Recorder::speaker(Tick tick, std::uint32_t divisor) {
  if (!wav_.isOpen()) return;
  // Rendered before the change, so that these samples still get the old divisor.
  renderSound(Synth::finalBefore(tick));
  synth_->change(tick, divisor);
}

void Recorder::renderSound(std::uint64_t samples) {
  std::array<std::int16_t, 4096> chunk;
  // A target already reached renders nothing; 9000 samples ahead go as 4096, 4096 and 808.
  while (synth_->position() < samples) {
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunk.size(), samples - synth_->position()));
    synth_->render(chunk.data(), n);
    wav_.write(chunk.data(), n);
  }
}

bool Recorder::endSound(Tick end, std::string& error) {
  if (!wav_.isOpen()) return true;
  renderSound(Synth::sampleAt(end));
  return wav_.close(error);
}

void Recorder::trace(Tick tick, std::string_view event) {
  if (!trace_) return;
  // The cast fits %llu whatever type Tick is, and the explicit length is needed because a
  // string_view may lack a closing zero.
  std::fprintf(trace_, "%llu %.*s\n", static_cast<unsigned long long>(tick),
               static_cast<int>(event.size()), event.data());
}

void Recorder::dump(Tick tick, const Cga& cga) {
  if (!dumpFolder_) return;
  // Counted first, so dump 1 is named 0001 and the trace below gives the same number.
  ++dumps_;
  char name[16];
  std::snprintf(name, sizeof name, "%04d", dumps_);
  Frame frame;
  render(cga, RenderOptions{}, frame);
  writePng(*dumpFolder_ / (std::string(name) + ".png"), frame);
  // The temporary stream closes at the end of this statement, before the trace line is written.
  std::ofstream(*dumpFolder_ / (std::string(name) + ".txt"), std::ios::binary) << screenText(cga);
  trace(tick, "dump " + std::to_string(dumps_));
}

void Recorder::close() {
  if (trace_) std::fclose(trace_);
  // Null makes later trace() calls return at once and keeps a second close() from closing the file
  // twice.
  trace_ = nullptr;
  std::string ignored;
  wav_.close(ignored);
}

}  // namespace tupix
