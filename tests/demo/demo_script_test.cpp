// The bundled demo script, read straight from the source tree: its format, where its pages and
// scenes stand against the viewer's fixed positions, and that every text run fits the text area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "flow/line_value.h"
#include "flow/paging.h"
#include "flow/script.h"
#include "services/text_fit.h"
#include "support/harness.h"

namespace tupix {
namespace {

using paging::kAfterAnimation;
using paging::kAnimationLine;
constexpr int kEndOfScript = paging::kEndOfIntroduction;
constexpr int kFirstTextRow = 16, kLastTextRow = 23, kColumns = 40;

std::string demoScriptBytes() {
  return harness::readFile(TUPIX_DEMO_SOURCE "/DATA");
}

// The lines as the loader stores them: entry 0 empty, then the file's lines up to the "*".
std::vector<std::string> scriptEntries() {
  std::string bytes = demoScriptBytes();
  std::size_t at = 0;
  ScriptReader reader([&](char* buffer, std::size_t size, DosError& error) {
    error = DosError::None;
    std::size_t got = std::min(size, bytes.size() - at);
    bytes.copy(buffer, got, at);
    at += got;
    return got;
  });
  ScriptTable table;
  EXPECT_FALSE(readScript(reader, table).has_value());
  std::vector<std::string> entries(table.begin(), table.end());
  auto end = std::find(entries.begin(), entries.end(), "*");
  entries.erase(end == entries.end() ? end : end + 1, entries.end());
  return entries;
}

// A line that starts like a number: the demo writes its code lines as a single digit and
// nothing else, and no text line starts like one.
bool startsLikeNumber(const std::string& line) {
  std::size_t first = line.find_first_not_of(" \t\n");
  if (first == std::string::npos) return false;
  char c = line[first];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
         c == '&';
}

// The code of a code line as the viewer reads it; nothing for text and clear lines.
std::optional<int> codeOf(const std::string& line) {
  LineReading reading = readLine(line);
  if (reading.kind != LineKind::Code || reading.fault) return std::nullopt;
  return reading.code;
}

std::vector<int> codeLines(const std::vector<std::string>& entries) {
  std::vector<int> lines;
  for (int i = 0; i < static_cast<int>(entries.size()) - 1; ++i)
    if (codeOf(entries[i])) lines.push_back(i);
  return lines;
}

// Prints lines the way the viewer shows a text run and gives the last row a character went to.
// `glued` counts the lines that went on in the middle of a row, straight after the one before.
int lastRowOfRun(const std::vector<std::string>& lines, int* glued = nullptr) {
  int row = kFirstTextRow, column = 1, lastRow = kFirstTextRow - 1;
  for (const std::string& text : lines) {
    if (printStartsNewLine(column, kColumns, text.size())) {
      ++row;
      column = 1;
    }
    if (glued && column != 1 && !text.empty()) ++*glued;
    for (std::size_t i = 0; i < text.size(); ++i) {
      lastRow = row;
      if (++column > kColumns) {
        ++row;
        column = 1;
      }
    }
  }
  return lastRow;
}

TEST(DemoScript, FileFormat) {
  std::string bytes = demoScriptBytes();
  ASSERT_FALSE(bytes.empty());
  // Every line ends with CR LF, the last one is "*", nothing after it.
  EXPECT_TRUE(bytes.size() >= 3 && bytes.substr(bytes.size() - 3) == "*\r\n");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
    } else if (c == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
    } else {
      EXPECT_TRUE(c >= 32 && c < 127) << "byte " << int(c) << " at " << i;
    }
  }
  std::vector<std::string> entries = scriptEntries();
  ASSERT_EQ(entries.back(), "*");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_LE(entries[i].size(), 255u) << "entry " << i;
    // A text line that started with a number would be taken for a code line.
    if (codeOf(entries[i])) {
      EXPECT_TRUE(entries[i].size() == 1 && entries[i][0] >= '1' && entries[i][0] <= '9')
          << "entry " << i;
    } else {
      EXPECT_FALSE(startsLikeNumber(entries[i])) << "entry " << i;
    }
  }
}

TEST(DemoScript, PagesScenesAndEndSitWhereTheViewerExpectsThem) {
  std::vector<std::string> entries = scriptEntries();
  std::vector<int> codes = codeLines(entries);
  ASSERT_FALSE(codes.empty());

  // The first pass prints entries 0 up to the first code line: they must show nothing.
  for (int i = 0; i < codes.front(); ++i) EXPECT_EQ(entries[i], "") << "entry " << i;

  std::set<int> scenes;
  for (int line : codes) {
    int code = *codeOf(entries[line]);
    EXPECT_TRUE(code >= 1 && code <= 7) << "entry " << line << " has code " << code;
    scenes.insert(code);
    if (code == 5) {
      EXPECT_EQ(line, kAnimationLine);
    }
  }
  for (int code : {1, 2, 3, 4, 5, 6}) EXPECT_TRUE(scenes.count(code)) << "scene " << code;

  // The animation shows the eight lines after its code line itself; the next page follows.
  ASSERT_TRUE(codeOf(entries[kAnimationLine]));
  for (int i = kAnimationLine + 1; i < kAfterAnimation; ++i)
    EXPECT_FALSE(codeOf(entries[i])) << "entry " << i;
  EXPECT_TRUE(codeOf(entries[kAfterAnimation]));

  // The last code line ends the introduction, before the viewer's own end position, and is
  // followed only by the end marker.
  EXPECT_EQ(*codeOf(entries[codes.back()]), 7);
  EXPECT_LT(codes.back(), kEndOfScript);
  EXPECT_EQ(codes.back() + 2, static_cast<int>(entries.size()));
  EXPECT_EQ(std::count_if(codes.begin(), codes.end(),
                          [&](int line) { return *codeOf(entries[line]) == 7; }),
            1);
}

TEST(DemoScript, EveryTextRunFitsTheTextArea) {
  std::vector<std::string> entries = scriptEntries();
  std::vector<int> codes = codeLines(entries);
  for (std::size_t k = 0; k + 1 < codes.size(); ++k) {
    int from = codes[k] + 1, to = codes[k + 1];
    std::vector<std::string> run(entries.begin() + from, entries.begin() + to);
    // Each line of the demo starts a row of its own: none runs on from the one before.
    int glued = 0;
    EXPECT_LE(lastRowOfRun(run, &glued), kLastTextRow) << "page at entry " << codes[k];
    EXPECT_EQ(glued, 0) << "page at entry " << codes[k];
  }
  std::vector<std::string> animation(entries.begin() + kAnimationLine + 1,
                                     entries.begin() + kAnimationLine + 9);
  int glued = 0;
  EXPECT_LE(lastRowOfRun(animation, &glued), kLastTextRow);
  EXPECT_EQ(glued, 0);

  // The checker itself: 40 characters fill a row exactly, two short lines share one.
  EXPECT_EQ(lastRowOfRun(std::vector<std::string>(8, std::string(40, 'x'))), 23);
  EXPECT_EQ(lastRowOfRun(std::vector<std::string>(9, std::string(40, 'x'))), 24);
  glued = 0;
  EXPECT_EQ(lastRowOfRun({std::string(20, 'x'), std::string(20, 'x')}, &glued), 16);
  EXPECT_EQ(glued, 1);
  EXPECT_EQ(lastRowOfRun({std::string(20, 'x'), std::string(21, 'x')}), 17);
}

TEST(DemoScript, PagingBackAlwaysLandsOnAnEarlierPage) {
  std::vector<std::string> entries = scriptEntries();
  std::vector<int> pages = codeLines(entries);
  auto isPage = [&](int line) {
    return std::find(pages.begin(), pages.end(), line) != pages.end();
  };
  // Every code line after the first is a wait; "-" there must show a page that starts on a code
  // line and is not later than the one on the screen (0 shows the first page).
  for (std::size_t k = 1; k < pages.size(); ++k) {
    int wait = pages[k], showing = pages[k - 1];
    std::optional<int> target = paging::backTarget(wait);
    if (!target) {
      EXPECT_EQ(showing, pages.front()) << "\"-\" is ignored only on the first page";
      continue;
    }
    int landing = *target == 0 ? pages.front() : *target;
    EXPECT_TRUE(isPage(landing)) << "\"-\" at " << wait << " lands on entry " << landing;
    EXPECT_LE(landing, showing) << "\"-\" at " << wait << " goes forward";
  }
  // The key that stops the animation: "-" shows the page at 28.
  EXPECT_TRUE(isPage(*paging::pageByAnimationKey(kAfterAnimation, "-")));
}

}  // namespace
}  // namespace tupix
