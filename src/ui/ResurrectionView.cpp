#include "ui/ResurrectionView.h"

#include "ui/ViewPattern.h"

namespace holdout {

ResurrectionView* ResurrectionView::Instance() { return ViewSlot<ResurrectionView>::Get(); }

void ResurrectionView::Init() {
  auto* view = InstantiateView<ResurrectionView>("UI/ResurrectionView", UiRootObject(), "ResurrectionView");
  ViewSlot<ResurrectionView>::Set(view);
  view->ToHide();
}

void ResurrectionView::ToShow() {
  SetTopLayer();
  SetShown(true);
}

void ResurrectionView::ToHide() { SetShown(false); }

void ResurrectionView::BindWidgets(Widgets& w) {
  w("Btn_UseDiamon", Btn_UseDiamon);
  w("ButtonSeeMovie", ButtonSeeMovie);
  w("Txt_Time", Txt_Time);
  w("Txt_DiamonNum", Txt_DiamonNum);
}

}  // namespace holdout
