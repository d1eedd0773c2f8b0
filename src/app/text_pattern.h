#pragma once
// A compiled regular expression (ECMAScript syntax) matched against whole texts,
// for the automation runner's textMatches. Immutable after compiling; cheap to copy.
#include <memory>
#include <optional>
#include <string>

namespace holdout {

class TextPattern {
 public:
  // Nothing, with `error` filled, when the expression is not valid.
  static std::optional<TextPattern> Compile(const std::string& expression, std::string* error);
  // True when the whole of `text` matches.
  bool Matches(const std::string& text) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace holdout
