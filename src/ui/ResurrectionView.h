#pragma once
// The revive offer after the last heart is lost: a countdown, the diamond price
// and two ways back, diamonds or a video. Created hidden.

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class ResurrectionView : public ViewBase {
 public:
  engine::Ref<engine::ui::Button> Btn_UseDiamon;
  engine::Ref<engine::ui::Button> ButtonSeeMovie;
  engine::Ref<engine::ui::Text> Txt_Time;
  engine::Ref<engine::ui::Text> Txt_DiamonNum;

  static ResurrectionView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
