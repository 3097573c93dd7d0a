#include "host/text/spoken_screen.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/text/cp437.h"
#include "host/text/shown_text.h"

namespace tupix {

namespace {

// A key the courseware draws with characters, said by its name.
struct KeyPicture {
  std::string_view codes;
  std::string_view name;
};
constexpr KeyPicture kKeyPictures[] = {
    {"\x11\xC4\xD9", "Enter"},  // ◄─┘
};

struct CodeRange {
  std::uint8_t first, last;
};
// Characters that draw rather than write: shades, box lines, blocks.
constexpr CodeRange kDrawing[] = {{176, 223}};
// Letters and digits: ASCII, the accented Latin letters, the Greek ones.
constexpr CodeRange kWordCharacters[] = {{'0', '9'}, {'A', 'Z'}, {'a', 'z'},
                                         {128, 154}, {160, 165}, {224, 235}};
// What may end a sentence as it stands.
constexpr std::string_view kSentenceEnds = ".!?:;,";

constexpr std::string_view kMenuIntro = "Menu: ";
constexpr std::string_view kLabelsIntro = "In the picture: ";
constexpr int kLeastMenuEntries = 3;

bool inRanges(std::span<const CodeRange> ranges, std::uint8_t code) {
  for (const CodeRange& range : ranges)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

// A run of characters between blanks on a row.
struct Token {
  std::string text;    // UTF-8, or a key's name
  bool wordy = false;  // holds a letter or a digit
  // Parted from the token before by two blanks or more, or by drawing: a phrase of its own.
  bool startsPhrase = true;
  bool afterArt = false;  // art between it and the token before was left out
};

// One row of the screen as it is read.
struct Row {
  std::vector<Token> tokens;  // those read, after art is left out
  bool empty() const { return tokens.empty(); }
  bool standsAlone = false;  // held a frame or art: not part of a passage
  int firstColumn = -1;      // of anything written on it, -1 when nothing is
  // The attribute all its written cells share (text modes), when they share one.
  std::optional<std::uint8_t> colour;
  bool onePhrase() const {
    for (std::size_t i = 1; i < tokens.size(); ++i)
      if (tokens[i].startsPhrase) return false;
    return true;
  }
  std::string joined(std::size_t from = 0, std::size_t to = std::string::npos) const {
    std::string out;
    for (std::size_t i = from; i < tokens.size() && i < to; ++i) {
      // Words that art kept apart are apart ("H, Lr" of two element cells).
      if (!out.empty()) out += tokens[i].afterArt ? ", " : " ";
      out += tokens[i].text;
    }
    return out;
  }
};

const KeyPicture* keyPictureAt(const std::vector<std::uint8_t>& codes, std::size_t at) {
  for (const KeyPicture& picture : kKeyPictures) {
    if (at + picture.codes.size() > codes.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < picture.codes.size() && same; ++i)
      same = codes[at + i] == static_cast<std::uint8_t>(picture.codes[i]);
    if (same) return &picture;
  }
  return nullptr;
}

// Symbols between words are text ("Press + to go on"); elsewhere on a row of art they are
// drawing. A row of art has frame characters or more tokens of symbols than of words.
void leaveOutArt(Row& row, bool drawn) {
  std::size_t symbols = 0, words = 0;
  for (const Token& token : row.tokens) ++(token.wordy ? words : symbols);
  row.standsAlone = drawn || symbols > words;
  if (!row.standsAlone) return;
  std::vector<Token> kept;
  bool leftOut = false;
  for (std::size_t i = 0; i < row.tokens.size(); ++i) {
    const Token& token = row.tokens[i];
    bool betweenWords =
        i > 0 && i + 1 < row.tokens.size() && row.tokens[i - 1].wordy && row.tokens[i + 1].wordy;
    if (!token.wordy && !betweenWords) {
      leftOut = true;
      continue;
    }
    kept.push_back(token);
    kept.back().afterArt = leftOut && kept.size() > 1;
    leftOut = false;
  }
  row.tokens = std::move(kept);
}

Row readRow(const Cga& cga, int r) {
  const int columns = cga.columns();
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) codes[static_cast<std::size_t>(c)] = shownCode(cga, r, c);

  Row row;
  bool drawn = false;
  bool sameColour = true;
  int blanks = 0;        // since the last token
  bool drawing = false;  // since the last token
  Token* current = nullptr;
  auto startToken = [&] {
    Token& token = row.tokens.emplace_back();
    token.startsPhrase = row.tokens.size() == 1 || drawing || blanks >= 2;
    blanks = 0;
    drawing = false;
    return &token;
  };
  auto written = [&](int c) {
    if (row.firstColumn < 0) row.firstColumn = c;
    if (!cga.isText()) return;
    std::uint8_t attribute = cga.cell(cga.visualPage(), r, c).attribute;
    if (!row.colour) row.colour = attribute;
    sameColour = sameColour && *row.colour == attribute;
  };
  for (std::size_t c = 0; c < codes.size();) {
    std::uint8_t code = codes[c];
    if (const KeyPicture* key = keyPictureAt(codes, c)) {
      written(static_cast<int>(c));
      Token* token = startToken();
      token->text = key->name;
      token->wordy = true;
      current = nullptr;
      c += key->codes.size();
      continue;
    }
    if (isBlankCode(code) || inRanges(kDrawing, code)) {
      if (isBlankCode(code)) {
        ++blanks;
      } else {
        drawing = drawn = true;
      }
      current = nullptr;
      ++c;
      continue;
    }
    written(static_cast<int>(c));
    if (!current) current = startToken();
    appendCp437AsUtf8(current->text, code);
    current->wordy = current->wordy || inRanges(kWordCharacters, code);
    ++c;
  }
  if (!sameColour) row.colour.reset();
  leaveOutArt(row, drawn);
  return row;
}

// The rows of a menu: where it begins and ends, its step, and the chosen one.
struct Menu {
  std::vector<int> rows;
  std::size_t chosen = 0;
};

// Three or more rows, evenly spaced with nothing between them, each one phrase in one colour,
// one of them in a colour the others do not have.
std::optional<Menu> findMenu(const std::vector<Row>& rows) {
  auto entry = [&](int r) {
    const Row& row = rows[static_cast<std::size_t>(r)];
    return !row.empty() && row.colour && row.onePhrase();
  };
  auto highlighted = [&](const std::vector<int>& group) -> std::optional<std::size_t> {
    if (static_cast<int>(group.size()) < kLeastMenuEntries) return std::nullopt;
    std::vector<std::size_t> odd;
    for (std::size_t i = 0; i < group.size(); ++i) {
      std::size_t alike = 0;
      for (int other : group)
        alike += *rows[static_cast<std::size_t>(other)].colour ==
                 *rows[static_cast<std::size_t>(group[i])].colour;
      if (alike == 1) odd.push_back(i);
    }
    if (odd.size() != 1) return std::nullopt;
    return odd.front();
  };
  // Whether the entry at `r` follows the one `step` rows above it, with nothing between.
  auto follows = [&](int r, int step) {
    return r - step >= 0 && entry(r - step) && entry(r) &&
           (step == 1 || rows[static_cast<std::size_t>(r - 1)].empty());
  };
  const int count = static_cast<int>(rows.size());
  for (int first = 0; first < count; ++first) {
    if (!entry(first)) continue;
    for (int step = 1; step <= 2; ++step) {
      if (follows(first, step)) continue;  // inside a group already looked at
      std::vector<int> group = {first};
      for (int r = first + step; r < count && follows(r, step); r += step) group.push_back(r);
      if (std::optional<std::size_t> chosen = highlighted(group)) return Menu{group, *chosen};
    }
  }
  return std::nullopt;
}

std::string sentence(std::string text) {
  if (!text.empty() && kSentenceEnds.find(text.back()) == std::string_view::npos) text += '.';
  return text;
}

}  // namespace

SpokenScreen spokenScreen(const Cga& cga) {
  std::vector<Row> rows;
  for (int r = 0; r < Cga::kRows; ++r) rows.push_back(readRow(cga, r));
  std::optional<Menu> menu = cga.isText() ? findMenu(rows) : std::nullopt;

  SpokenScreen spoken;
  std::vector<std::string> sentences;
  std::optional<std::size_t> choiceSentence, labelsSentence;
  std::string passage;
  auto endPassage = [&] {
    if (!passage.empty()) sentences.push_back(sentence(std::move(passage)));
    passage.clear();
  };
  bool prose = false;  // in a graphics mode: the row above is the page's text
  for (int r = 0; r < Cga::kRows; ++r) {
    const Row& row = rows[static_cast<std::size_t>(r)];
    if (menu && r == menu->rows.front()) {
      endPassage();
      std::string entries;
      for (int entry : menu->rows) {
        if (!entries.empty()) entries += ", ";
        entries += rows[static_cast<std::size_t>(entry)].joined();
      }
      sentences.push_back(std::string(kMenuIntro) + entries + ".");
      spoken.choice = rows[static_cast<std::size_t>(menu->rows[menu->chosen])].joined() + ", " +
                      std::to_string(menu->chosen + 1) + " of " + std::to_string(menu->rows.size());
      choiceSentence = sentences.size();
      sentences.push_back(spoken.choice + ".");
      r = menu->rows.back();
      continue;
    }
    if (row.empty()) {
      endPassage();
      prose = false;
      continue;
    }
    if (cga.isGraphics()) {
      prose = prose || row.firstColumn == 0;
      if (!prose) {
        endPassage();
        for (std::size_t from = 0; from < row.tokens.size();) {
          std::size_t to = from + 1;
          while (to < row.tokens.size() && !row.tokens[to].startsPhrase) ++to;
          if (!spoken.labels.empty()) spoken.labels += ", ";
          spoken.labels += row.joined(from, to);
          from = to;
        }
        if (!labelsSentence) {
          labelsSentence = sentences.size();
          sentences.emplace_back();
        }
        continue;
      }
    }
    if (row.standsAlone) {
      endPassage();
      sentences.push_back(sentence(row.joined()));
      continue;
    }
    if (!passage.empty()) passage += ' ';
    passage += row.joined();
  }
  endPassage();
  if (labelsSentence) sentences[*labelsSentence] = std::string(kLabelsIntro) + spoken.labels + ".";

  for (std::size_t i = 0; i < sentences.size(); ++i) {
    if (!spoken.text.empty()) spoken.text += ' ';
    if (choiceSentence == i) spoken.choiceAt = spoken.text.size();
    spoken.text += sentences[i];
  }
  return spoken;
}

std::string announcement(const SpokenScreen& before, const SpokenScreen& now) {
  if (now.text == before.text) return {};
  auto withoutChoice = [](const SpokenScreen& screen) {
    return screen.text.substr(0, screen.choiceAt) +
           screen.text.substr(screen.choiceAt + screen.choice.size());
  };
  if (!before.choice.empty() && !now.choice.empty() && withoutChoice(before) == withoutChoice(now))
    return now.choice;
  return now.text;
}

}  // namespace tupix
