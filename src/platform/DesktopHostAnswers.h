#pragma once
// The answers the desktop host gives to rewarded-video requests: a default from
// the command line (--ad-result) and answers that scripts queue, one per request,
// oldest first. Process-wide holder; reset with every World teardown
// (RegisterPlatformModule). The desktop host reads it; only the app and the
// automation runner write it.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace holdout {

class DesktopHostAnswers {
 public:
  static constexpr std::string_view kSuccess = "AdsSucc";
  static constexpr std::string_view kFailure = "AdsFail";
  // An answer that withholds the reply: the request stays pending.
  static constexpr std::string_view kNever = "never";

  static DesktopHostAnswers& Instance();

  // What a request gets when no scripted answer is waiting (kSuccess unless told).
  void SetDefaultAnswer(std::string answer) { default_ = std::move(answer); }
  const std::string& defaultAnswer() const { return default_; }

  // A scripted answer for the pending request, or the next one if none is pending.
  void Queue(std::string answer) { queued_.push_back(std::move(answer)); }
  bool hasQueued() const { return !queued_.empty(); }
  // Removes and returns the oldest scripted answer.
  std::optional<std::string> TakeQueued();
  // The answer a new request gets: the oldest scripted one if any, else the default.
  std::string TakeForRequest();

  static bool IsNever(std::string_view answer) { return answer == kNever; }

 private:
  std::string default_{kSuccess};
  std::deque<std::string> queued_;
};

}  // namespace holdout
