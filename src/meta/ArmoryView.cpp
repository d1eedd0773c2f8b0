#include "meta/ArmoryView.h"

#include "ui/ViewPattern.h"

namespace holdout {

ArmoryView* ArmoryView::Instance() { return ViewSlot<ArmoryView>::Get(); }

void ArmoryView::Init() {
  auto* view = InstantiateView<ArmoryView>("UI/ArmoryView", UiRootObject(), "ArmoryView");
  ViewSlot<ArmoryView>::Set(view);
}

void ArmoryView::ToShow() {
  SetTopLayer();
  SetShown(true);
}

void ArmoryView::ToHide() { SetShown(false); }

void ArmoryView::BindWidgets(Widgets& w) {
  w("Txt_GunName", Txt_GunName);
  w("Txt_FightNum", Txt_FightNum);
  w("Txt_PowerNum", Txt_PowerNum);
  w("Txt_Speed", Txt_Speed);
  w("Txt_BulletNum", Txt_BulletNum);
  w("Txt_PowerNum1", Txt_PowerNum1);
  w("Txt_Speed2", Txt_Speed2);
  w("Txt_BulletNum3", Txt_BulletNum3);
  w("next1", next1);
  w("next2", next2);
  w("next3", next3);
  w("Txt_GoldNum", Txt_GoldNum);
  w("Txt_DiamonNum", Txt_DiamonNum);
  w("HowToGet", HowToGet);
  w("Txt_SeeMovie", Txt_SeeMovie);
  w("UseGold", UseGold);
  w("UseDiamon", UseDiamon);
  w("GetGun", GetGun);
  w("Btn_SeeMovie", Btn_SeeMovie);
  w("GetGunGray", GetGunGray);
  w("MaxLevel", MaxLevel);
  w("NowGet", NowGet);
  w.Object("ListFather", ListFather);
  w("img_Close", img_Close);
  w("Btn_PrevGun", Btn_PrevGun);
  w("Btn_NextGun", Btn_NextGun);
  w.Numbered("StarL", 1, 5, StarL);
  w.Numbered("StarG", 1, 5, StarG);
  w.Numbered("StarLG", 1, 5, StarLG);
  w.Numbered("StarV", 1, 5, StarV);
  w.Numbered("StarVG", 1, 5, StarVG);
}

}  // namespace holdout
