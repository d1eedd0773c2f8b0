#pragma once
// The host application of the desktop build. "showAds" plays the simulated rewarded
// video (DesktopVideo) in the current World and answers it with the message
// "adsCallback" to the receiver object; "JavaFuncName" is only logged; any other
// method is refused (throws), as a phone host refuses a method it lacks.
#include <span>
#include <string>
#include <string_view>

#include "platform/IHostApplication.h"

namespace holdout {

class DesktopHost : public IHostApplication {
 public:
  // The scene object that carries SDKManager: the first scene's controller object.
  static constexpr std::string_view kReceiver = "GameController";

  explicit DesktopHost(std::string receiver = std::string(kReceiver)) : receiver_(std::move(receiver)) {}
  void Call(std::string_view method, std::span<const HostArg> args) override;

 private:
  std::string receiver_;
};

}  // namespace holdout
