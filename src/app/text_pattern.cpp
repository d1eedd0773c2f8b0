// GCC 12 reports std::regex's own internals as maybe-uninitialized when building
// with sanitizers; the false positive is kept out of every other file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "app/text_pattern.h"

#include <cctype>
#include <regex>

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

}  // namespace

std::optional<TextPattern> TextPattern::Compile(const std::string& expression, std::string* error) {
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
