#include "meta/CheckingView2.h"

#include "engine/ui/pointer_listener.h"
#include "ui/ViewPattern.h"

namespace holdout {

CheckingView2* CheckingView2::Instance() { return ViewSlot<CheckingView2>::Get(); }

void CheckingView2::Init() {
  auto* view = InstantiateView<CheckingView2>("UI/CheckingView1", UiRootObject(), "CheckingView2");
  ViewSlot<CheckingView2>::Set(view);
  // The close button puts the screen away, so the launch's check-in never locks the
  // home screen; the check-in itself (and the tutorial after it) comes with the screen.
  if (engine::ui::Image* close = view->img_Close.get()) {
    const engine::Ref<CheckingView2> self(view);
    engine::ui::PointerListener::Get(close->gameObject())->onClick = [self](engine::ui::PointerEventData&) {
      if (CheckingView2* v = self.get()) v->ToHide();
    };
  }
}

void CheckingView2::ToShow() { SetShown(true); }

void CheckingView2::ToHide() { SetShown(false); }

void CheckingView2::BindWidgets(Widgets& w) {
  w("Btn_Checking", Btn_Checking);
  w("Btn_SuperAwake1", Btn_SuperAwake1);
  w("Btn_SuperAwake2", Btn_SuperAwake2);
  w("Btn_SuperAwake3", Btn_SuperAwake3);
  w.Object("Left", Left);
  w.Object("View2", View2);
  w("Txt_2Tital", Txt_2Tital);
  w("Txt_Name", Txt_Name);
  w("Img_Weapen", Img_Weapen);
  w("Btn_2View", Btn_2View);
  w("img_Close", img_Close);
  w("img_CloseView2", img_CloseView2);
  w.Numbered("Txt_Day", 1, 7, Txt_Day);
  w.Numbered("Img_Day", 1, 7, Img_Day);
}

}  // namespace holdout
