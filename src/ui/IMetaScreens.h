#pragma once
// What the battle-loop screens (src/ui) ask of the meta screens (src/meta), which
// sit on a higher floor and so cannot be included here. src/meta implements it and
// installs it with UIManager::SetMetaScreens when its module registers; the
// implementation forwards to the meta views' Instance and holds no state.
#include <functional>

namespace holdout {

class IMetaScreens {
 public:
  virtual ~IMetaScreens() = default;
  // The daily-missions panel under the home screen: in when out, out when in.
  virtual void ToggleMissions() = 0;
  // The item shop: opened from the home screen (toggled) and from the battle HUD.
  virtual void ToggleItemShop() = 0;
  virtual void ShowItemShop() = 0;
  // The item shop over the battle HUD: the battle stays paused until the shop
  // closes, and `itemsChanged` runs after every purchase so the HUD shows the count.
  virtual void ShowItemShopInBattle(std::function<void()> itemsChanged) = 0;
  // The military-rank ladder.
  virtual void ShowMilitaryRank() = 0;
  // The lucky wheel.
  virtual void ShowLottery() = 0;
};

}  // namespace holdout
