/*
 * Runs the courseware for tests, either inside this process or as a child process, and makes the
 * files it reads. ProgramRun joins a tracing host, a machine and the services and runs the whole
 * courseware; ServiceRig builds on it but stops after preparing the platform, so that a test can
 * call the services itself. The host stores each trace event as a line of tick, blank and event,
 * and eventsOf takes the tick off again, for lines in memory and for trace files alike.
 */
#include "support/harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "flow/run.h"
#include "support/child.h"
#include "support/picture_files.h"

namespace tupix::harness {

TempDir::TempDir() {
  // The process id keeps test processes apart and the counter keeps folders within one process
  // apart. A folder left by an earlier process with the same id is emptied first.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("tupix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload with an error code does not throw for a file it cannot remove, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view content,
                                     int mode) const {
  std::filesystem::path file = path_ / std::string(name);
  // The temporary stream closes at the end of this statement, so the content is written before the
  // mode is set, and a read-only mode does not get in the way.
  std::ofstream(file, std::ios::binary) << content;
  ::chmod(file.c_str(), static_cast<mode_t>(mode));
  return file;
}

// Text longer than `width` is cut: "abcdef" at width 4 gives "abcd".
std::string padded(std::string_view text, std::size_t width, char fill) {
  std::string out(text);
  out.resize(width, fill);
  return out;
}

// Rows count from 1 here and from 0 in the adapter, so row 1 reads cell row 0. The length follows
// the current mode's column count.
std::string ScreenView::row(int r) const {
  std::string text;
  for (int c = 0; c < cga.columns(); ++c) text += static_cast<char>(cga.cell(page, r - 1, c).code);
  return text;
}

std::uint8_t ScreenView::attribute(int r, int c) const {
  return cga.cell(page, r - 1, c - 1).attribute;
}

void TracingHost::trace(Tick tick, std::string_view event) {
  lines.push_back(std::to_string(tick) + " " + std::string(event));
  HeadlessHost::trace(tick, event);
}

void TracingHost::speaker(Tick tick, std::uint32_t divisor) {
  speakerChanges.push_back({tick, divisor});
  HeadlessHost::speaker(tick, divisor);
}

std::vector<KeyToken> keys(std::string_view list) {
  std::string error;
  std::optional<std::vector<KeyToken>> tokens = parseKeyList(list, error);
  // A mistyped key list stops the test with the parser's message instead of running with other
  // keys.
  if (!tokens) throw std::invalid_argument(error);
  return *tokens;
}

std::vector<std::string> eventsOf(const std::vector<std::string>& traceLines) {
  std::vector<std::string> out;
  // Cuts at the first blank, so "12 exit 5" gives "exit 5". Without a blank, find gives npos,
  // adding 1 wraps to 0, and the line stays whole.
  for (const std::string& line : traceLines) out.push_back(line.substr(line.find(' ') + 1));
  return out;
}

std::vector<std::string> eventsOf(const std::filesystem::path& trace) {
  return eventsOf(readLines(trace));
}

std::vector<std::string> TracingHost::events() const {
  return eventsOf(lines);
}

bool TracingHost::traced(std::string_view event) const {
  std::vector<std::string> all = events();
  return std::find(all.begin(), all.end(), event) != all.end();
}

// The machine is built on the host and the services on the machine, so the members must be
// declared in that order.
ProgramRun::ProgramRun(std::string_view keyList, std::filesystem::path folder, Tick idleLimit,
                       int launchMode)
    : host(keys(keyList), idleLimit, recorder),
      machine(host, std::move(folder), launchMode),
      cw(machine) {}

ProgramEnd ProgramRun::run() {
  return runCourseware(cw);
}

ServiceRig::ServiceRig(int launchMode, std::filesystem::path folder)
    : ProgramRun("", std::move(folder), kNever, launchMode) {
  cw.platform.prepare();
}

ServiceRig& ServiceRig::fortyColumns() {
  cw.screen.setScreen(0, 0, 0);
  cw.screen.setWidth(40);
  return *this;
}

// The checks are EXPECT, not ASSERT, so one call reports all mismatches, each labelled with
// `what`. The trace must hold at least one event, since back() needs one.
void expectStartUpReport(const ProgramRun& run, const ProgramEnd& end, int status,
                         std::string_view report, std::string_view what) {
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Fatal) << what;
  EXPECT_EQ(end.status, status) << what;
  EXPECT_EQ(run.machine.cga.mode(), 0) << what;
  EXPECT_EQ(run.row(13), padded("            Please wait...")) << what;
  EXPECT_EQ(run.row(15), padded(report)) << what;
  EXPECT_EQ(run.events().back(), "exit " + std::to_string(status)) << what;
}

std::string exeFile(int lastPageBytes, int pages, int relocations, int headerParagraphs,
                    int minExtraParagraphs, int relocationTable, std::size_t fileBytes) {
  // At least 28 bytes are set aside so that the word at 24 fits; the final resize then cuts the
  // header short when `fileBytes` is smaller, 10 for example.
  std::string file(std::max<std::size_t>(fileBytes, 28), '\0');
  // Low byte first: 0x1234 is stored as 34 12.
  auto word = [&](int at, int value) {
    file[at] = static_cast<char>(value & 0xFF);
    file[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  file[0] = 'M';
  file[1] = 'Z';
  word(2, lastPageBytes);
  word(4, pages);
  word(6, relocations);
  word(8, headerParagraphs);
  word(10, minExtraParagraphs);
  word(12, 0xFFFF);
  word(24, relocationTable);
  file.resize(fileBytes);
  return file;
}

void writeCourseware(const TempDir& folder, std::string_view script) {
  writePictures(folder);
  folder.write("DATA", script);
}

std::string pagesGoingRound() {
  std::string script;
  // The std::string around the line end is needed because the conditional gives a plain pointer,
  // which cannot be added to a literal.
  for (int n = 1; n <= 68; ++n)
    script += (n == 37              ? "8"
               : n == 38            ? "5"
               : n == 47 || n == 57 ? "10"
                                    : "line") +
              std::string("\r\n");
  return script + "*\r\n";
}

ProcessResult runProcess(const std::string& program, const std::filesystem::path& folder,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
  std::filesystem::path output = folder / ".stdout";
  std::filesystem::path errors = folder / ".stderr";
  std::vector<std::string> argv = arguments;
  argv.insert(argv.begin(), program);
  ChildCommand command;
  command.argv = std::move(argv);
  command.folder = folder;
  command.environment = environment;
  command.output = output;
  command.errors = errors;
  ProcessResult result;
  // Output is not captured through a pipe here, so it goes to the two files, which are read and
  // then removed to leave the folder as the program left it. Runs that overlap need separate
  // folders, as the file names are fixed.
  result.status = runChild(command).status;
  result.output = readFile(output);
  result.errors = readFile(errors);
  std::filesystem::remove(output);
  std::filesystem::remove(errors);
  return result;
}

ProcessResult runProgram(const std::filesystem::path& folder,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
  return runProcess(TUPIX_BINARY, folder, arguments, environment);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(readFile(path));
  // A newline at the end adds no empty line: "a\nb\n" gives two. A carriage return before the
  // newline stays in the line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tupix::harness
