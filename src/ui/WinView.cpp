#include "ui/WinView.h"

#include "ui/ViewPattern.h"

namespace holdout {

WinView* WinView::Instance() { return ViewSlot<WinView>::Get(); }

void WinView::Init() {
  auto* view = InstantiateView<WinView>("UI/WinView", UiRootObject(), "WinView");
  ViewSlot<WinView>::Set(view);
  view->ToHide();
}

void WinView::ToShow() { SetShown(true); }

void WinView::ToHide() { SetShown(false); }

void WinView::BindWidgets(Widgets& w) {
  w("txt_WinLose", txt_WinLose);
  w("txt_num1", txt_num1);
  w("txt_num2", txt_num2);
  w("txt_num3", txt_num3);
  w("txt_num4", txt_num4);
  w("Btn_GoHome", Btn_GoHome);
  w("Btn_SeeMovie", Btn_SeeMovie);
  w("Btn_next", Btn_next);
  w("Btn_again", Btn_again);
}

}  // namespace holdout
