// GCC 12 reports std::regex's own internals as maybe-uninitialized when building
// with sanitizers; the false positive is kept out of every other file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "app/text_pattern.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>

namespace holdout {

struct TextPattern::Impl {
  std::regex re;
};

namespace {

// The library reads back-reference numbers and repetition counts into a machine
// integer without a bound, so a long enough digit run overflows inside it; such runs
// are refused before it sees them. Over-refusing a digit run inside a bracket
// expression is harmless: no real pattern counts past nine digits.
bool HasHugeNumber(const std::string& e) {
  constexpr size_t kMaxDigits = 9;
  bool inBraces = false;
  for (size_t i = 0; i < e.size(); ++i) {
    const char c = e[i];
    bool counts = false;
    if (c == '\\' && i + 1 < e.size()) {
      ++i;
      counts = std::isdigit(static_cast<unsigned char>(e[i])) != 0;
    } else if (c == '{') {
      inBraces = true;
      continue;
    } else if (c == '}') {
      inBraces = false;
      continue;
    } else {
      counts = inBraces && std::isdigit(static_cast<unsigned char>(c));
    }
    if (!counts) continue;
    size_t end = i;
    while (end < e.size() && std::isdigit(static_cast<unsigned char>(e[end]))) ++end;
    if (end - i > kMaxDigits) return true;
    i = end - 1;
  }
  return false;
}

// The library compiles by recursion, a few frames per character and more per group,
// so a long or deeply nested pattern runs the stack out; both are bounded well past
// what a script's check of one text needs.
constexpr size_t kMaxLength = 1000;
constexpr int kMaxNesting = 32;

int Nesting(const std::string& e) {
  int depth = 0, deepest = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i] == '\\') {
      ++i;
    } else if (e[i] == '(') {
      deepest = std::max(deepest, ++depth);
    } else if (e[i] == ')') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::optional<TextPattern> TextPattern::Compile(const std::string& expression, std::string* error) {
  if (expression.size() > kMaxLength) {
    if (error) *error = "the pattern is longer than " + std::to_string(kMaxLength) + " characters";
    return std::nullopt;
  }
  if (Nesting(expression) > kMaxNesting) {
    if (error) *error = "the pattern nests groups deeper than " + std::to_string(kMaxNesting);
    return std::nullopt;
  }
  if (HasHugeNumber(expression)) {
    if (error) *error = "a back-reference or repetition count has more than nine digits";
    return std::nullopt;
  }
  try {
    TextPattern p;
    p.impl_ = std::make_shared<const Impl>(Impl{std::regex(expression, std::regex::ECMAScript)});
    return p;
  } catch (const std::regex_error& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool TextPattern::Matches(const std::string& text) const { return impl_ && std::regex_match(text, impl_->re); }

}  // namespace holdout
