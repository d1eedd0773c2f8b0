#include "ui/TryGunView.h"

#include "ui/ViewPattern.h"

namespace holdout {

TryGunView* TryGunView::Instance() { return ViewSlot<TryGunView>::Get(); }

void TryGunView::Init() {
  auto* view = InstantiateView<TryGunView>("UI/TryGunView", UiRootObject(), "TryGunView");
  ViewSlot<TryGunView>::Set(view);
}

void TryGunView::ToShow() {
  SetTopLayer();
  SetShown(true);
}

void TryGunView::ToHide() { SetShown(false); }

void TryGunView::BindWidgets(Widgets& w) {
  w("Img_Weapon", Img_Weapon);
  w("Txt_GunName", Txt_GunName);
  w("Txt_power", Txt_power);
  w("Btn_GetAword", Btn_GetAword);
  w("img_Close", img_Close);
}

}  // namespace holdout
