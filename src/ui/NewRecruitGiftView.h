#pragma once
// The new-recruit gift panel with its two gifts: the first (box_XinBLi: the gun
// "SCAR", 2000 gold and 100 diamonds) and the second (box_HuanYingLi: the gun
// "R1895"). Not made at start-up: Init builds one more copy each time it runs and
// makes it Instance. Btn_Click closes it.
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class NewRecruitGiftView final : public WidgetComponent {
 public:
  engine::ObjectRef box_XinBLi;
  engine::ObjectRef box_HuanYingLi;
  engine::Ref<engine::ui::Button> Btn_Click;

  static NewRecruitGiftView* Instance();
  static void Init();
  // Opens the second gift and unlocks its gun.
  void ShowHuanYingLi();
  // Opens the first gift and pays it.
  void ShowXinBingLi();

  // The panel's first activation binds its close button.
  void Awake() override;

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void ToShow();
  void ToHide();
};

}  // namespace holdout
