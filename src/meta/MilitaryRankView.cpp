#include "meta/MilitaryRankView.h"

#include "ui/ViewPattern.h"

namespace holdout {

MilitaryRankView* MilitaryRankView::Instance() { return ViewSlot<MilitaryRankView>::Get(); }

void MilitaryRankView::Init() {
  auto* view = InstantiateView<MilitaryRankView>("UI/MilitaryRankView", UiRootObject(), "MilitaryRankView");
  ViewSlot<MilitaryRankView>::Set(view);
}

void MilitaryRankView::ToShow() { SetShown(true); }

void MilitaryRankView::ToHide() { SetShown(false); }

void MilitaryRankView::BindWidgets(Widgets& w) {
  w("Txt_name", Txt_name);
  w("Txt_power", Txt_power);
  w.Object("List_Father", List_Father);
  w("img_Close", img_Close);
}

}  // namespace holdout
