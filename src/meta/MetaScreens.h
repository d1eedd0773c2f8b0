#pragma once
// The meta screens' answer to what the battle-loop screens ask of them
// (IMetaScreens): each call goes to the live meta view, and does nothing before
// UIManager.Init made it. Stateless; installed once per process by RegisterMetaModule.
#include "ui/IMetaScreens.h"

namespace holdout {

class MetaScreens : public IMetaScreens {
 public:
  static MetaScreens& Get();

  void ToggleMissions() override;
  void ToggleItemShop() override;
  void ShowItemShop() override;
  void ShowArmory(int gunType) override;
  void HideArmory() override;
  int ArmoryGunType() override;
  void ShowItemShopInBattle(std::function<void()> itemsChanged) override;
  void ShowMilitaryRank() override;
  void ShowLottery() override;
  void ShowCheckingView2() override;
  void ShowTomorrowGiftView() override;
  void HideTomorrowGiftView() override;
  std::array<int, 3> GetSuperGun() override;
};

}  // namespace holdout
