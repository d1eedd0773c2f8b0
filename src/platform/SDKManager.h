#pragma once
// The bridge to the host application, on the scene object that the host addresses
// (the controller object of the first scene, which lives for the whole run). It asks
// the host for rewarded videos and takes the host's answer, the message
// "adsCallback", between frames. SDKManager::Instance() is the live one (the latest
// created), or nullptr; cleared at World teardown.
//
// A request is released in every case: a host call that fails is answered as a failed
// video at once (on the next timer pass), and a request without an answer for
// kAnswerTimeout seconds of game time is answered as failed, so the game is never left
// paused under the loading overlay. A late answer is still taken as any answer is.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "platform/IHostApplication.h"

namespace holdout {

class SDKManager final : public engine::Component {
 public:
  static constexpr std::string_view kSuccess = "AdsSucc";
  // The answers the game gives itself when the host cannot or does not answer.
  static constexpr std::string_view kHostCallFailed = "AdsCallFailed";
  static constexpr std::string_view kNoAnswer = "AdsTimeout";
  static constexpr double kAnswerTimeout = 30.0;

  static SDKManager* Instance();
  static void ResetInstance();

  // The success action of the latest request; each request replaces it and nothing
  // clears it, so a second success answer runs it again.
  std::function<void()> m_Action;
  // The latest request's action for any other answer, kept the same way (may be empty).
  std::function<void()> m_FailAction;

  // Keeps `act` (and `fail`) as the pending actions and asks the host for a video.
  void excutePlayAds(std::function<void()> act, std::function<void()> fail = {});
  // The host's answer to a video request.
  void adsCallback(const std::string& resultStr);
  // Tells the host "JavaFuncName" with the argument 1; the game itself never does.
  void ContinueGame();

  void Awake() override;
  void OnDestroy() override;
  bool OnMessage(std::string_view method, std::string_view text) override;

 private:
  bool showAndroidAds();
  // The one way to call the host; false (logged as "callSdk error:<reason>") when
  // the call could not be made.
  bool CallJavaFunc(std::string_view javaFuncName, std::span<const HostArg> args);
};

}  // namespace holdout
