#pragma once
// The military-rank ladder: the player's rank and power at the top and one row per
// rank from the player's upward under List_Father. Its template is saved hidden.

#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class MilitaryRankView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Text> Txt_name;
  engine::Ref<engine::ui::Text> Txt_power;
  engine::ObjectRef List_Father;
  engine::Ref<engine::ui::Image> img_Close;

  static MilitaryRankView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
