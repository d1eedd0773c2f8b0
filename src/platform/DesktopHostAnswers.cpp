/*
 * Hands out scripted answers in the order they were queued, then falls back to the default, which
 * is copied and so never used up.
 */
#include "platform/DesktopHostAnswers.h"

namespace holdout {

DesktopHostAnswers& DesktopHostAnswers::Instance() {
  static DesktopHostAnswers answers;
  return answers;
}

std::optional<std::string> DesktopHostAnswers::TakeQueued() {
  if (queued_.empty()) return std::nullopt;
  std::string answer = std::move(queued_.front());
  queued_.pop_front();
  return answer;
}

std::string DesktopHostAnswers::TakeForRequest() {
  if (auto queued = TakeQueued()) return *queued;
  return default_;
}

}  // namespace holdout
