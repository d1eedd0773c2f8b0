#include "meta/LotteryRewardView.h"

#include "ui/ViewPattern.h"

namespace holdout {

LotteryRewardView* LotteryRewardView::Instance() { return ViewSlot<LotteryRewardView>::Get(); }

void LotteryRewardView::Init() {
  auto* view = InstantiateView<LotteryRewardView>("UI/LotteryRewardView", UiRootObject(), "LotteryRewardView");
  ViewSlot<LotteryRewardView>::Set(view);
}

void LotteryRewardView::ToShow() { SetShown(true); }

void LotteryRewardView::ToHide() { SetShown(false); }

void LotteryRewardView::BindWidgets(Widgets& w) {
  w("Img_Reward", Img_Reward);
  w("Txt_RewardNum", Txt_RewardNum);
  w("Btn_RewardMore", Btn_RewardMore);
  w("Btn_Get", Btn_Get);
  w("Close", Close);
}

}  // namespace holdout
