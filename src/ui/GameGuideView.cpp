#include "ui/GameGuideView.h"

#include "ui/ViewPattern.h"

namespace holdout {

GameGuideView* GameGuideView::Instance() { return ViewSlot<GameGuideView>::Get(); }

void GameGuideView::Init() {
  auto* view = InstantiateView<GameGuideView>("UI/GameGuideView", UiRootObject(), "GameGuideView");
  ViewSlot<GameGuideView>::Set(view);
  view->ToHide();
}

void GameGuideView::ToShow() { SetShown(true); }

void GameGuideView::ToHide() { SetShown(false); }

void GameGuideView::BindWidgets(Widgets& w) {
  w("img_mask", img_mask);
  w("txt_Guide", txt_Guide);
  w("img_1", img_1);
  w("img_2", img_2);
}

}  // namespace holdout
