#pragma once
// What the battle-loop screens (src/ui) ask of the meta screens (src/meta), which
// sit on a higher floor and so cannot be included here. src/meta implements it and
// installs it with UIManager::SetMetaScreens when its module registers; the
// implementation forwards to the meta views' Instance and holds no state.
#include <functional>
#include <array>

namespace holdout {

class IMetaScreens {
 public:
  virtual ~IMetaScreens() = default;
  // The daily-missions panel under the home screen: in when out, out when in.
  virtual void ToggleMissions() = 0;
  // The item shop: opened from the home screen (toggled) and from the battle HUD.
  virtual void ToggleItemShop() = 0;
  virtual void ShowItemShop() = 0;
  // The armory on weapon slot 1..3, and closing it (its cards go with it).
  virtual void ShowArmory(int gunType) = 0;
  virtual void HideArmory() = 0;
  // The slot the armory shows or showed last (0 before it was first opened).
  virtual int ArmoryGunType() = 0;
  // The item shop over the battle HUD: the battle stays paused until the shop
  // closes, and `itemsChanged` runs after every purchase so the HUD shows the count.
  virtual void ShowItemShopInBattle(std::function<void()> itemsChanged) = 0;
  // The military-rank ladder.
  virtual void ShowMilitaryRank() = 0;
  // The lucky wheel.
  virtual void ShowLottery() = 0;
  // What the battle asks of the meta screens (through IBattleScreens): the check-in
  // screen at launch (also opened by the home screen's check-in button; the weekly
  // board is its second tab), the login-gift box on leaving and entering a battle,
  // and the armory's default gun per weapon slot (0 where it has none).
  virtual void ShowCheckingView2() = 0;
  virtual void ShowTomorrowGiftView() = 0;
  virtual void HideTomorrowGiftView() = 0;
  virtual std::array<int, 3> GetSuperGun() = 0;
};

}  // namespace holdout
