#pragma once
// One mission row, from "UI/Render/MissionRender": the mission text, progress bar
// and figure, the diamond reward and the Go / Claim button (img_Mission, with its
// background img_BGMission and label txt_Des).

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class MissionRender : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Image> img_Mission;
  engine::Ref<engine::ui::Image> img_BGMission;
  engine::Ref<engine::ui::Text> txt_Des;
  engine::Ref<engine::ui::Text> txt_Name;
  engine::Ref<engine::ui::Text> txt_Reward;
  engine::Ref<engine::ui::Text> txt_Progress;
  engine::Ref<engine::ui::Slider> pb_Mission;
  engine::Ref<engine::ui::Image> img_DiamondReward;

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
