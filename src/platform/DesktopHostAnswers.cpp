#include "platform/DesktopHostAnswers.h"

#include "engine/core/world.h"

namespace holdout {

DesktopHostAnswers& DesktopHostAnswers::Instance() {
  static DesktopHostAnswers answers;
  static const bool registered = [] {
    engine::World::AddTeardownHook("DesktopHostAnswers", [] { answers.Reset(); });
    return true;
  }();
  (void)registered;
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

void DesktopHostAnswers::Reset() {
  default_ = std::string(kSuccess);
  queued_.clear();
}

}  // namespace holdout
