#pragma once
// The reward pop-up: a picture, a line of text and a close control. Created hidden.

#include "engine/ui/graphic.h"
#include "ui/ViewBase.h"

namespace holdout {

class ShowRewardView : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> img_Reward;
  engine::Ref<engine::ui::Text> txt_Des;
  engine::Ref<engine::ui::Image> img_Close;

  static ShowRewardView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
