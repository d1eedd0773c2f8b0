#include "ui/NewRecruitGiftView.h"

#include "ui/ViewPattern.h"

namespace holdout {

NewRecruitGiftView* NewRecruitGiftView::Instance() { return ViewSlot<NewRecruitGiftView>::Get(); }

void NewRecruitGiftView::Init() {
  auto* view = InstantiateView<NewRecruitGiftView>("UI/NewRecruitGiftView", UiRootObject(), "NewRecruitGiftView");
  ViewSlot<NewRecruitGiftView>::Set(view);
}

void NewRecruitGiftView::ToShow() { SetShown(true); }

void NewRecruitGiftView::ToHide() { SetShown(false); }

void NewRecruitGiftView::BindWidgets(Widgets& w) {
  w.Object("box_XinBLi", box_XinBLi);
  w.Object("box_HuanYingLi", box_HuanYingLi);
  w("Btn_Click", Btn_Click);
}

}  // namespace holdout
