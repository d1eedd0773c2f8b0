#include "meta/TomorrowGiftView.h"

#include "ui/ViewPattern.h"

namespace holdout {

TomorrowGiftView* TomorrowGiftView::Instance() { return ViewSlot<TomorrowGiftView>::Get(); }

void TomorrowGiftView::Init() {
  auto* view = InstantiateView<TomorrowGiftView>("UI/TomorrowGiftView", UiRootObject(), "TomorrowGiftView");
  ViewSlot<TomorrowGiftView>::Set(view);
  view->ToShow();
}

void TomorrowGiftView::ToShow() {
  SetTopLayer();
  SetShown(true);
}

void TomorrowGiftView::ToHide() { SetShown(false); }

void TomorrowGiftView::BindWidgets(Widgets& w) {
  w.Object("box_GiftBG", box_GiftBG);
  w("txt_Des", txt_Des);
  w("img_Close", img_Close);
  w.Object("box_Gift", box_Gift);
  w("img_Reward", img_Reward);
  w("txt_TomorrowGet", txt_TomorrowGet);
  w("img_Gold", img_Gold);
  w("img_Diamond", img_Diamond);
}

}  // namespace holdout
