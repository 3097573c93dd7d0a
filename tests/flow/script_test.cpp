/*
 * Feeds byte strings to the script reader and compares the whole resulting table and the error
 * with what is expected. FakeFile plays the disk, load connects it to a ScriptReader and runs
 * readScript, and tableOf builds the expected table. The tests cover how bytes become lines, where
 * the script ends, how many lines fit and what a failed read leaves behind. Comparing whole tables
 * also shows that nothing was written beyond the expected entries.
 */
#include "flow/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tupix {
namespace {

using namespace std::string_literals;

// A file's bytes, handed out as a disk would; the read that reaches `failAt` fails.
struct FakeFile {
  std::string bytes;
  std::size_t failAt = std::string::npos;
  DosError failure = DosError::None;
  std::size_t at = 0;

  std::size_t read(char* buffer, std::size_t size, DosError& error) {
    error = DosError::None;
    // A read that ends exactly at failAt still succeeds. A failing read hands out nothing and
    // leaves the position where it was, so bytes before failAt in the same record are lost too.
    if (failAt != std::string::npos && at + size > failAt) {
      error = failure;
      return 0;
    }
    // The last read may be short, and at the end of the bytes the count is 0 with no error, which
    // is how the reader learns that the file is over.
    std::size_t n = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, n, buffer);
    at += n;
    return n;
  }
};

struct Loaded {
  ScriptTable table;
  std::optional<ErrorCode> error;
};

// The file is captured by reference so that its position moves on from one read to the next. The
// table is returned on failure as well, since the lines stored before an error are part of what is
// tested.
Loaded load(FakeFile file) {
  Loaded out;
  ScriptReader reader([&file](char* buffer, std::size_t size, DosError& error) {
    return file.read(buffer, size, error);
  });
  out.error = readScript(reader, out.table);
  return out;
}

// The table with these lines in entries 1 onward and every other entry empty.
ScriptTable tableOf(const std::vector<std::string>& lines) {
  ScriptTable table;
  std::copy(lines.begin(), lines.end(), table.begin() + 1);
  return table;
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A return ends a line and takes one line feed after it along; any other line feed is text. Zero
// bytes are dropped before that pairing, so return, zero, line feed is still one line end. A line
// is cut into pieces of 255: 300 characters fill entries of 255 and 45, and exactly 255 leave an
// empty entry after them, because the line end closes a second piece.
TEST(ReadScript, FileFormat) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> entries;
  };
  const std::string x255(255, 'x');
  const std::string lineFeedsAlone = repeat("abc\nabc", 50);  // 350 bytes, one line
  const std::vector<Case> cases = {
      {"plain", "1\r\nHello there\r\n*\r\n", {"1", "Hello there", "*"}},
      {"star first, nothing after it read", "*\r\nnever\r\n", {"*"}},
      {"last line without its end", "a\r\n*", {"a", "*"}},
      {"only a lone star is the end", " *\r\n* \r\n**\r\n*", {" *", "* ", "**", "*"}},
      {"blanks, commas and quotes kept", "  \"Hi\", there  \r\n*", {"  \"Hi\", there  ", "*"}},
      {"empty lines", "\r\n\r\n*", {"", "", "*"}},
      {"300 characters", std::string(300, 'x') + "\r\n*", {x255, std::string(45, 'x'), "*"}},
      {"exactly 255", x255 + "\r\n*", {x255, "", "*"}},
      {"line feeds alone",
       lineFeedsAlone + "\r\n*",
       {lineFeedsAlone.substr(0, 255), lineFeedsAlone.substr(255), "*"}},
      {"line feed then return stays", "a\n\rb\r\n*", {"a\n\rb", "*"}},
      {"second line feed is text", "a\r\n\nb\r*", {"a", "\nb", "*"}},
      {"lone return ends a line", "a\r\rb\r*", {"a", "", "b", "*"}},
      {"bytes 0 vanish", "\0a\0b\r\0\n*\0"s, {"ab", "*"}},
      {"control characters kept", "\t\x07\x1b\r\n*", {"\t\x07\x1b", "*"}},
      {"Ctrl-Z after the star", "a\r\n*\x1a\r\nmore", {"a", "*"}},
      {"across records", repeat("0123456789\r\n", 30) + "*",
       [] {
         std::vector<std::string> lines(30, "0123456789");
         lines.push_back("*");
         return lines;
       }()},
  };
  for (const Case& c : cases) {
    Loaded loaded = load(FakeFile{c.bytes});
    EXPECT_EQ(loaded.error, std::nullopt) << c.name;
    EXPECT_EQ(loaded.table, tableOf(c.entries)) << c.name;
  }
}

// Reaching the end of the file or a Ctrl-Z before a lone star is Input past end, but the lines
// read so far stay in the table, even a last one without its line end. Exactly 500 lines with no
// star give this error too, as no further line asks for a place.
TEST(ReadScript, EndsBeforeTheStar) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"only Ctrl-Z", "\x1a*\r\n", {}},
      {"only bytes 0", "\0\0\0"s, {}},
      {"no star", "a\r\nb\r\n", {"a", "b"}},
      {"no star, no last line end", "a\r\nb", {"a", "b"}},
      {"Ctrl-Z before the star", "a\r\n\x1a*\r\n", {"a"}},
      {"star with more after it on the line", "a\r\n*x", {"a", "*x"}},
      {"500 lines and no star", repeat("t\r\n", 500), std::vector<std::string>(500, "t")},
  };
  for (const Case& c : cases) {
    Loaded loaded = load(FakeFile{c.bytes});
    EXPECT_EQ(loaded.error, ErrorCode::InputPastEnd) << c.name;
    EXPECT_EQ(loaded.table, tableOf(c.entries)) << c.name;
  }
}

// The star needs an entry of its own: 499 lines and the star fill entries 1 to 500, while after
// 500 lines the star would be the 501st.
TEST(ReadScript, TheTableHoldsFiveHundredLines) {
  std::vector<std::string> full(499, "t");
  full.push_back("*");
  Loaded fits = load(FakeFile{repeat("t\r\n", 499) + "*\r\n"});
  EXPECT_EQ(fits.error, std::nullopt);
  EXPECT_EQ(fits.table, tableOf(full));

  // One line more than fits: the load stops at the end of the table.
  Loaded over = load(FakeFile{repeat("t\r\n", 500) + "*\r\n"});
  EXPECT_EQ(over.error, ErrorCode::SubscriptOutOfRange);
  EXPECT_EQ(over.table, tableOf(std::vector<std::string>(500, "t")));
  Loaded far = load(FakeFile{repeat("t\r\n", 3000)});
  EXPECT_EQ(far.error, ErrorCode::SubscriptOutOfRange);
}

TEST(ReadScript, ReadFailures) {
  struct Case {
    DosError failure;
    std::size_t failAt;
    ErrorCode error;
    std::vector<std::string> entries;
  };
  // Lines of 10 bytes: the second record (bytes 128-255) holds part of line 13.
  const std::string bytes = repeat("012345678\r", 40) + "*";
  for (const Case& c : {Case{DosError::NotReady, 0, ErrorCode::DiskNotReady, {}},
                        Case{DosError::MediaError, 0, ErrorCode::DiskMediaError, {}},
                        Case{DosError::MediaError, 200, ErrorCode::DiskMediaError,
                             std::vector<std::string>(12, "012345678")}}) {
    Loaded loaded = load(FakeFile{bytes, c.failAt, c.failure});
    EXPECT_EQ(loaded.error, c.error) << c.failAt;
    EXPECT_EQ(loaded.table, tableOf(c.entries)) << c.failAt;
  }
}

}  // namespace
}  // namespace tupix
