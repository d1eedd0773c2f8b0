#include "meta/ItemShopView.h"

#include "ui/ViewPattern.h"

namespace holdout {

ItemShopView* ItemShopView::Instance() { return ViewSlot<ItemShopView>::Get(); }

void ItemShopView::Init() {
  auto* view = InstantiateView<ItemShopView>("UI/ItemShopView", UiRootObject(), "ItemShopView");
  ViewSlot<ItemShopView>::Set(view);
  view->ToHide();
}

void ItemShopView::ToShow() {
  SetShown(true);
  isOpen_ = true;
  SetTopLayer();
}

void ItemShopView::ToHide() {
  SetShown(false);
  isOpen_ = false;
}

void ItemShopView::SwitchShowOrHide() {
  if (isOpen_)
    ToHide();
  else
    ToShow();
}

void ItemShopView::BindWidgets(Widgets& w) { w("img_Close", img_Close); }

}  // namespace holdout
