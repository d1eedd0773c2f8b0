#include "meta/MetaScreens.h"

#include "meta/ItemShopView.h"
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

}  // namespace holdout
