/*
 * Starts a rewarded video request and forwards to callbacks registered by other layers. ShowVideo
 * pauses, hands both actions to the SDKManager and raises the overlay; when the answer arrives,
 * SDKManager calls back into the same class to resume and hide it.
 */
#include "platform/RewardVideoManager.h"

#include <utility>

#include "engine/core/log.h"
#include "platform/SDKManager.h"

namespace holdout {
namespace {

struct Registrations {
  IVideoPauseLink* pauseLink = nullptr;
  std::function<void()> showOverlay;
  std::function<void()> hideOverlay;
  std::function<void()> refreshMissionRedPoint;
};

// Built on first use, so registering works at any point of start-up.
Registrations& R() {
  static Registrations r;
  return r;
}

}  // namespace

void RewardVideoManager::ShowVideo(std::function<void()> successFunc, std::function<void()> failFunc) {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) {
    // Nobody would receive the host's answer: pausing now would never end.
    engine::Log::Error("ShowVideo: no SDKManager in the scene, no video requested");
    return;
  }
  PauseGame();
  // The actions are moved into the SDKManager, which keeps them until the next request replaces
  // them.
  sdk->excutePlayAds(std::move(successFunc), std::move(failFunc));
  ShowLoadingOverlay();
}

void RewardVideoManager::SetPauseLink(IVideoPauseLink* link) { R().pauseLink = link; }
IVideoPauseLink* RewardVideoManager::PauseLink() { return R().pauseLink; }

void RewardVideoManager::SetLoadingOverlay(std::function<void()> show, std::function<void()> hide) {
  // Both callbacks are replaced together; passing empty functions unregisters them.
  R().showOverlay = std::move(show);
  R().hideOverlay = std::move(hide);
}

void RewardVideoManager::SetMissionRedPointRefresh(std::function<void()> refresh) {
  R().refreshMissionRedPoint = std::move(refresh);
}

void RewardVideoManager::PauseGame() {
  // Without a battle there is no link, and the video runs with nothing to pause.
  if (IVideoPauseLink* link = R().pauseLink) link->PauseGame();
}

void RewardVideoManager::GameContinue() {
  if (IVideoPauseLink* link = R().pauseLink) link->GameContinue();
}

void RewardVideoManager::ShowLoadingOverlay() {
  if (R().showOverlay) R().showOverlay();
}

void RewardVideoManager::HideLoadingOverlay() {
  if (R().hideOverlay) R().hideOverlay();
}

void RewardVideoManager::RefreshMissionRedPoint() {
  if (R().refreshMissionRedPoint) R().refreshMissionRedPoint();
}

}  // namespace holdout
