// GCC 12 reports std::regex's own internals as maybe-uninitialized when building
// with sanitizers; the false positive is kept out of every other file.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "app/text_pattern.h"

#include <regex>

namespace holdout {

struct TextPattern::Impl {
  std::regex re;
};

std::optional<TextPattern> TextPattern::Compile(const std::string& expression, std::string* error) {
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
