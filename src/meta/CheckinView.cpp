#include "meta/CheckinView.h"

#include "ui/ViewPattern.h"

namespace holdout {

CheckinView* CheckinView::Instance() { return ViewSlot<CheckinView>::Get(); }

void CheckinView::Init() {
  auto* view = InstantiateView<CheckinView>("UI/CheckinView", UiRootObject(), "CheckinView");
  ViewSlot<CheckinView>::Set(view);
}

void CheckinView::ToShow() { SetShown(true); }

void CheckinView::ToHide() { SetShown(false); }

void CheckinView::BindWidgets(Widgets& w) {
  w("Btn_Aword", Btn_Aword);
  w("CheckInDayNum", CheckInDayNum);
  w("img_Close", img_Close);
  w.Numbered("DayNum", 1, 7, dayArry);
  w.Numbered("DayGray", 1, 7, grayArry);
  w.Numbered("DaySure", 1, 7, sureArry);
  w.Numbered("CheckInBtn", 1, 7, BtnGold);
  w.Numbered("CheckInGray", 1, 7, notHaveGold);
  w.Numbered("CheckInSure", 1, 7, GoldHave);
  w.Numbered("GetCheckInAword", 1, 7, TxtGold);
}

}  // namespace holdout
