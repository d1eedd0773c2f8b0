/*
 * Carries video requests to the host and its answers back to the game. A request stores its two
 * actions, calls the host and starts a named timer; the host's message, the timeout and a failed
 * call all end in adsCallback, which resumes the game, runs one action and hides the overlay. A
 * static slot, filled in Awake, makes the live component reachable from anywhere.
 */
#include "platform/SDKManager.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/ConfigRows.h"
#include "data/GameDataManager.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "platform/RewardVideoManager.h"

namespace holdout {
namespace {

engine::Ref<SDKManager>& Slot() {
  static engine::Ref<SDKManager> slot;
  return slot;
}

constexpr const char* kTimeoutTimer = "adsTimeout";
constexpr const char* kFailedCallTimer = "adsCallFailed";

}  // namespace

SDKManager* SDKManager::Instance() { return Slot().get(); }
void SDKManager::ResetInstance() { Slot() = {}; }

void SDKManager::Awake() { Slot() = engine::Ref<SDKManager>(this); }

void SDKManager::OnDestroy() {
  // A newer component may have taken the slot in its Awake; destroying the older one must not
  // clear it.
  if (Slot().get() == this) Slot() = {};
}

bool SDKManager::OnMessage(std::string_view method, std::string_view text) {
  if (method != "adsCallback") return false;
  adsCallback(std::string(text));
  return true;
}

void SDKManager::excutePlayAds(std::function<void()> act, std::function<void()> fail) {
  m_Action = std::move(act);
  m_FailAction = std::move(fail);
  engine::Log::Info("播放广告");
  // Otherwise the previous request's timer could answer this one before its own 30 seconds are up.
  CancelInvoke(kTimeoutTimer);
  if (!showAndroidAds()) {
    // The host will never answer a call it did not get. Answered after ShowVideo
    // has put the overlay up, so that the answer takes it down again.
    Invoke(kFailedCallTimer, 0.0, [this] { adsCallback(std::string(kHostCallFailed)); });
    return;
  }
  Invoke(kTimeoutTimer, kAnswerTimeout, [this] {
    engine::Log::Warn("no answer to the video request in 30 s: taken as a failed video");
    adsCallback(std::string(kNoAnswer));
  });
}

void SDKManager::adsCallback(const std::string& resultStr) {
  // Whichever answer comes first stops both timers, so they do not add a second answer to it.
  CancelInvoke(kTimeoutTimer);
  CancelInvoke(kFailedCallTimer);
  // Resumes before the actions run, so that an action which pauses the game again is not undone.
  RewardVideoManager::GameContinue();
  engine::Log::Info("resultStr===== " + resultStr);
  if (resultStr == kSuccess) {
    engine::Log::Info("广告播放成功");
    // A copy: the action may ask for another video, which replaces m_Action.
    if (std::function<void()> action = m_Action) action();
    // Counted on each success answer, even when no success action was given.
    GameDataManager::MissionAddProgress(EMissionType::_5_SeeVideo, 1);
    RewardVideoManager::RefreshMissionRedPoint();
  } else if (std::function<void()> fail = m_FailAction) {
    fail();
  }
  RewardVideoManager::HideLoadingOverlay();
}

void SDKManager::ContinueGame() {
  const HostArg args[] = {std::int32_t{1}};
  CallJavaFunc("JavaFuncName", args);
}

bool SDKManager::showAndroidAds() { return CallJavaFunc("showAds", {}); }

bool SDKManager::CallJavaFunc(std::string_view javaFuncName, std::span<const HostArg> args) {
  try {
    IHostApplication* host = IHostApplication::Current();
    // Thrown so that a missing host takes the same logged failure path as a refused call.
    if (!host) throw std::runtime_error("no host application");
    host->Call(javaFuncName, args);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("callSdk error:") + e.what());
    return false;
  }
}

}  // namespace holdout
