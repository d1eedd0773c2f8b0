#pragma once
// The new-recruit gift panel with its two gifts. Not made at start-up: Init builds
// one more copy each time it runs and makes it Instance.

#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class NewRecruitGiftView : public WidgetComponent {
 public:
  engine::ObjectRef box_XinBLi;
  engine::ObjectRef box_HuanYingLi;
  engine::Ref<engine::ui::Button> Btn_Click;

  static NewRecruitGiftView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
