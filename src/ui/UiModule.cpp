/*
 * Connects the classes of this folder to the systems that find them by name or through a callback:
 * the component registry, the teardown hooks, UIManager's creators, the battle's screen interface
 * and the rewarded-video manager. No view is built here; that happens when UIManager::Init runs
 * the stored creators.
 */
#include "ui/UiModule.h"

#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/HPHUDRender.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/Label.h"
#include "ui/LoadingView.h"
#include "ui/NewRecruitGiftView.h"
#include "ui/PushLevelView.h"
#include "ui/ResurrectionView.h"
#include "ui/SettingView.h"
#include "ui/ShowRewardView.h"
#include "ui/TryGunView.h"
#include "ui/UiBattleScreens.h"
#include "ui/ViewPose.h"
#include "ui/WinView.h"
#include "platform/RewardVideoManager.h"

namespace holdout {

void RegisterUiModule() {
  engine::ComponentRegistry::Register<UIManager>("UIManager");
  // UIManager keeps its instance in its own reference and not in a ViewSlot, so it needs a hook of
  // its own.
  engine::ResetAtTeardown("UIManager", [] { UIManager::ResetInstance(); });
  engine::ComponentRegistry::Register<Label>("Label");
  engine::ComponentRegistry::Register<ViewPose>("ViewPose");

  // The names must equal the entries of CreationOrder, because Init looks them up by exact text.
  // The order of these calls does not affect the order of creation.
  RegisterView<CurrencyView>("CurrencyView", true);
  RegisterView<PushLevelView>("PushLevelView", true);
  RegisterView<HomeView>("HomeView", true);
  RegisterView<BattleView>("BattleView", true);
  RegisterView<WinView>("WinView", true);
  RegisterView<SettingView>("SettingView", true);
  RegisterView<TryGunView>("TryGunView", true);
  RegisterView<GameGuideView>("GameGuideView", true);
  RegisterView<ShowRewardView>("ShowRewardView", true);
  RegisterView<HintView>("HintView", true);
  RegisterView<ResurrectionView>("ResurrectionView", true);
  RegisterView<LoadingView>("LoadingView", true);
  // No creator is stored for this one: WinView::DelayFunction calls its Init when the gift is due.
  RegisterView<NewRecruitGiftView>("NewRecruitGiftView", false);
  engine::ComponentRegistry::Register<HPHUDRender>("HPHUDRender");
  engine::ResetAtTeardown("HPHUDRender", &HPHUDRender::ResetPool);
  IBattleScreens::Install(&UiBattleScreens::Get());

  // What a rewarded-video request shows and refreshes; each finds its view when called.
  RewardVideoManager::SetLoadingOverlay(
      [] {
        if (auto* v = LoadingView::Instance()) v->ToShow();
      },
      [] {
        if (auto* v = LoadingView::Instance()) v->ToHide();
      });
  RewardVideoManager::SetMissionRedPointRefresh([] {
    if (auto* v = HomeView::Instance()) v->CheckRedPoint_Mission();
  });
}

}  // namespace holdout
