#pragma once
// The daily-missions panel: a child of the home screen, placed just before its
// quest button so that the button stays drawn over it. Rows (MissionRender) go
// under list_Mission; the reward track has its text, bar and three chest buttons.
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class MissionView : public WidgetComponent {
 public:
  engine::ObjectRef list_Mission;
  engine::Ref<engine::ui::Text> txt_TodayTotal;
  engine::Ref<engine::ui::Slider> pb_TodayTotal;
  engine::Ref<engine::ui::Image> img_CloseBG;
  std::vector<engine::Ref<engine::ui::Button>> giftBtn_List;  // giftBtn_List0..giftBtn_List2

  static MissionView* Instance();
  static void Init();
  void ToShow();
  void ToHide();
  // In when out, out when in.
  void SwitchShowOrHide();
  bool isOutside = true;

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
