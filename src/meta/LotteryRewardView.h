#pragma once
// The wheel's prize panel: the prize icon and amount and the get-again and get
// buttons (Btn_Get is the get button's image, Close its label).

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class LotteryRewardView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Image> Img_Reward;
  engine::Ref<engine::ui::Text> Txt_RewardNum;
  engine::Ref<engine::ui::Button> Btn_RewardMore;
  engine::Ref<engine::ui::Image> Btn_Get;
  engine::Ref<engine::ui::Text> Close;

  static LotteryRewardView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
