#pragma once
// The trial-gun offer at the start of a battle: the gun, its name and power, and
// two choices, a video for the gun (Btn_GetAword) or no thanks (img_Close). Its
// template is saved hidden.

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class TryGunView : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> Img_Weapon;
  engine::Ref<engine::ui::Text> Txt_GunName;
  engine::Ref<engine::ui::Text> Txt_power;
  engine::Ref<engine::ui::Button> Btn_GetAword;
  engine::Ref<engine::ui::Image> img_Close;

  static TryGunView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
