#pragma once
// The wheel's prize panel: shows the prize's icon and amount and pays it at once
// (gold, diamonds, grenades, molotovs, landmines). Both buttons close it: the
// get-again button (Btn_RewardMore) and the get button, whose image Btn_Get is
// switched off while a prize shows, leaving its label Close as a plain link.
// Created hidden after the wheel; it comes to the front when shown.
#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class LotteryRewardView final : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Image> Img_Reward;
  engine::Ref<engine::ui::Text> Txt_RewardNum;
  engine::Ref<engine::ui::Button> Btn_RewardMore;
  engine::Ref<engine::ui::Image> Btn_Get;
  engine::Ref<engine::ui::Text> Close;
  int rewardItemID = 0;
  int quantity = 0;

  static LotteryRewardView* Instance();
  static void Init();
  // Shows the prize and pays it.
  void ToShow(int rewardItemID, int quantity);
  void ToHide();
  void OnClickGet(engine::ui::PointerEventData&) { ToHide(); }
  void OnClickGetAgain(engine::ui::PointerEventData&) { ToHide(); }

  // The panel's icon for a prize under "UI_Image/LotteryView/"; empty for an unknown prize.
  static std::string RewardIcon(int rewardItemID, int quantity);

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
