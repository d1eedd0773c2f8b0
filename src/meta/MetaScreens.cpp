/*
 * Forwards the ui layer's requests to the meta views. The target is looked up through its
 * Instance() on every call and no pointer is kept, so start-up order does not matter here.
 * Commands on a view that is not there simply end, while the two queries answer with zeros.
 */
#include "meta/MetaScreens.h"

#include "meta/ArmoryView.h"
#include "meta/CheckingView2.h"
#include "meta/ItemShopView.h"
#include "meta/LotteryView.h"
#include "meta/MilitaryRankView.h"
#include "meta/MissionView.h"
#include "meta/TomorrowGiftView.h"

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

// A result of 0 can mean either that there is no view or that the view's GunType is 0.
int MetaScreens::ArmoryGunType() {
  ArmoryView* v = ArmoryView::Instance();
  return v ? v->GunType : 0;
}

// The callback is moved on to the view; with no view it is dropped without being called.
void MetaScreens::ShowItemShopInBattle(std::function<void()> itemsChanged) {
  if (ItemShopView* v = ItemShopView::Instance()) v->ToShowInBattle(std::move(itemsChanged));
}

void MetaScreens::ShowMilitaryRank() {
  if (MilitaryRankView* v = MilitaryRankView::Instance()) v->ToShow();
}

void MetaScreens::ShowLottery() {
  if (LotteryView* v = LotteryView::Instance()) v->ToShow();
}

void MetaScreens::ShowCheckingView2() {
  if (CheckingView2* v = CheckingView2::Instance()) v->ToShow();
}

void MetaScreens::ShowTomorrowGiftView() {
  if (TomorrowGiftView* v = TomorrowGiftView::Instance()) v->ToShow();
}

void MetaScreens::HideTomorrowGiftView() {
  if (TomorrowGiftView* v = TomorrowGiftView::Instance()) v->ToHide();
}

// The view's GetSuperGun() has to run before GunSpuer is read, since its own result is not used
// here. The caller gets the array by value.
std::array<int, 3> MetaScreens::GetSuperGun() {
  ArmoryView* v = ArmoryView::Instance();
  if (!v) return {0, 0, 0};
  v->GetSuperGun();
  return v->GunSpuer;
}

}  // namespace holdout
