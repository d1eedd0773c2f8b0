#include "meta/MetaScreens.h"

#include "meta/ArmoryView.h"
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

void MetaScreens::ShowArmory(int gunType) {
  if (ArmoryView* v = ArmoryView::Instance()) v->ToShow(gunType);
}

void MetaScreens::HideArmory() {
  if (ArmoryView* v = ArmoryView::Instance()) v->ToHide();
}

int MetaScreens::ArmoryGunType() {
  ArmoryView* v = ArmoryView::Instance();
  return v ? v->GunType : 0;
}

}  // namespace holdout
