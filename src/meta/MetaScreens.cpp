#include "meta/MetaScreens.h"

#include "meta/ItemShopView.h"
#include "meta/LotteryView.h"
#include "meta/MilitaryRankView.h"
#include "meta/MissionView.h"

namespace holdout {

MetaScreens& MetaScreens::Get() {
  static MetaScreens screens;
  return screens;
}

void MetaScreens::ToggleMissions() {
  if (MissionView* v = MissionView::Instance()) v->SwitchShowOrHide();
}

void MetaScreens::ToggleItemShop() {
  if (ItemShopView* v = ItemShopView::Instance()) v->SwitchShowOrHide();
}

void MetaScreens::ShowItemShop() {
  if (ItemShopView* v = ItemShopView::Instance()) v->ToShow();
}

void MetaScreens::ShowItemShopInBattle(std::function<void()> itemsChanged) {
  if (ItemShopView* v = ItemShopView::Instance()) v->ToShowInBattle(std::move(itemsChanged));
}

void MetaScreens::ShowMilitaryRank() {
  if (MilitaryRankView* v = MilitaryRankView::Instance()) v->ToShow();
}

void MetaScreens::ShowLottery() {
  if (LotteryView* v = LotteryView::Instance()) v->ToShow();
}

}  // namespace holdout
