#pragma once
// The screens' answer to what the battle asks of them (IBattleScreens): each call
// goes to the current World's view (the meta screens' part through IMetaScreens),
// and does nothing before UIManager.Init made it. Stateless; installed once per
// process by RegisterUiModule.
#include "battle/IBattleScreens.h"

namespace holdout {

class UiBattleScreens : public IBattleScreens {
 public:
  static UiBattleScreens& Get();

  BattleHudWidgets BattleHud() override;
  void ShowBattleView() override;
  void HideBattleView() override;
  bool BattleViewActive() override;
  void ShowZombinBlood(bool show) override;
  void CleanPie() override;
  void StartGunPie() override;
  void StartPowerPie() override;
  void HidePowerPie() override;
  void UpdateGrenadeCount() override;
  void RefrishSwitchGun() override;
  void RefrishItem() override;
  void ReloadIng() override;
  void BattleBackToHomeView() override;
  void KillHeadView() override;
  void ShowDamageNumber(float dmg, bool isHeadShot, engine::vec3 screenPoint) override;
  void CombatGuideFirstHit() override;

  void InitViews() override;
  void ShowHomeView() override;
  void HideHomeView() override;
  void ShowTomorrowGiftView() override;
  void HideTomorrowGiftView() override;
  void RefreshPushLevelView() override;
  void CurrencyViewToTop() override;
  void ShowCheckingView2() override;

  void ShowWinView(int kilHeadNum, int kilNum, int earnedGold, int earnedDiamond, bool isWin) override;
  void ShowResurrectionView() override;
  void ShowTryGunView(int gunId) override;
  bool GameGuideViewActive() override;
  void HideGameGuideView() override;
  std::array<int, 3> GetSuperGun() override;
};

}  // namespace holdout
