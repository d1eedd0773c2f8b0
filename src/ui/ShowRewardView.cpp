#include "ui/ShowRewardView.h"

#include "ui/ViewPattern.h"

namespace holdout {

ShowRewardView* ShowRewardView::Instance() { return ViewSlot<ShowRewardView>::Get(); }

void ShowRewardView::Init() {
  auto* view = InstantiateView<ShowRewardView>("UI/ShowRewardView", UiRootObject(), "ShowRewardView");
  ViewSlot<ShowRewardView>::Set(view);
  view->ToHide();
}

void ShowRewardView::ToShow() {
  SetTopLayer();
  SetShown(true);
}

void ShowRewardView::ToHide() { SetShown(false); }

void ShowRewardView::BindWidgets(Widgets& w) {
  w("img_Reward", img_Reward);
  w("txt_Des", txt_Des);
  w("img_Close", img_Close);
}

}  // namespace holdout
