#pragma once

#include <optional>
#include <string_view>

namespace tupix::paging {

// Positions in the script the paging relies on.
inline constexpr int kBackToStart = 8;         // "-" at or below: the first page again
inline constexpr int kNoBackPaging = 11;       // "-" here is ignored
inline constexpr int kPagesBack = 19;          // "-" at or above goes back this many lines
inline constexpr int kAfterAnimation = 47;     // the page after the animated scene
inline constexpr int kEndOfIntroduction = 64;  // a page that reaches this ends the introduction
// The eight lines the animated scene shows lie between its code line and the next page.
inline constexpr int kAnimationShownLines = 8;
inline constexpr int kAnimationLine = kAfterAnimation - 1 - kAnimationShownLines;

// Where "-" on the page waiting at `position` moves the script, or nothing when it is ignored.
constexpr std::optional<int> backTarget(int position) {
  if (position == kNoBackPaging) return std::nullopt;
  if (position >= kPagesBack) position -= kPagesBack;
  if (position <= kBackToStart) position = 0;
  return position;
}

// On the page after the animated scene, the key that stopped the animation pages on without a
// wait: where it moves the script, or nothing when that page waits as any other.
constexpr std::optional<int> pageByAnimationKey(int position, std::string_view animationKey) {
  if (position != kAfterAnimation) return std::nullopt;
  if (animationKey == "+") return position;
  if (animationKey == "-") return position - kPagesBack;
  return std::nullopt;
}

// A page whose text run stops at or past this position ends the introduction.
constexpr bool endsIntroduction(int position) {
  return position >= kEndOfIntroduction;
}

}  // namespace tupix::paging
