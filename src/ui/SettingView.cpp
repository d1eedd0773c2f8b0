#include "ui/SettingView.h"

#include "ui/ViewPattern.h"

namespace holdout {

SettingView* SettingView::Instance() { return ViewSlot<SettingView>::Get(); }

void SettingView::Init() {
  auto* view = InstantiateView<SettingView>("UI/SettingView", UiRootObject(), "SettingView");
  ViewSlot<SettingView>::Set(view);
  view->ToHide();
}

void SettingView::ToShow() {
  SetTopLayer();
  SetShown(true);
}

void SettingView::ToHide() { SetShown(false); }

void SettingView::BindWidgets(Widgets& w) {
  w("img_Close", img_Close);
  w("knob_Sound", knob_Sound);
  w("knob_Vibrate", knob_Vibrate);
  w("quitGame", quitGame);
}

}  // namespace holdout
