#pragma once
// The one entry point for every "watch a video for a reward" button: ShowVideo pauses
// the battle, asks the host for a video through the scene's SDKManager and covers the
// screen with the loading overlay; the host's answer (SDKManager::adsCallback) resumes,
// hides the overlay and, on success only, runs the reward; on any other answer the
// request's failure action runs instead (a screen over a paused battle pauses it again).
//
// The floors above reach in through registrations: the battle controller sets the
// pause link while it lives; ui registers the loading overlay and the home screen's
// mission red dot at start-up. Whatever is not registered is skipped. The pause link
// points into a World and is cleared at its teardown; the ui registrations are plain
// functions that find their views when called, and stay for the process.
#include <functional>

namespace holdout {

// What a video request needs of the battle controller.
class IVideoPauseLink {
 public:
  virtual ~IVideoPauseLink() = default;
  virtual void PauseGame() = 0;
  virtual void GameContinue() = 0;
};

class RewardVideoManager {
 public:
  // Requests a rewarded video; `successFunc` runs when the host answers "AdsSucc",
  // `failFunc` (if any) after any other answer, both after the battle was resumed.
  // Returns at once, before any answer. Only the latest request's actions are kept.
  static void ShowVideo(std::function<void()> successFunc, std::function<void()> failFunc = {});

  static void SetPauseLink(IVideoPauseLink* link);
  static IVideoPauseLink* PauseLink();
  static void SetLoadingOverlay(std::function<void()> show, std::function<void()> hide);
  static void SetMissionRedPointRefresh(std::function<void()> refresh);

  // The registered pieces, for SDKManager; each does nothing when unregistered.
  static void PauseGame();
  static void GameContinue();
  static void ShowLoadingOverlay();
  static void HideLoadingOverlay();
  static void RefreshMissionRedPoint();

  // World teardown: forgets the pause link.
  static void ResetPauseLink() { SetPauseLink(nullptr); }
};

}  // namespace holdout
