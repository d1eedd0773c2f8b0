#pragma once
// One floating damage number over a hit zombie, from "UI/Render/HPHUDRender": the
// number and the animation player that holds its clip "ani_Hit".

#include "engine/scene3d/animation.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class HPHUDRender : public WidgetComponent {
 public:
  engine::Ref<engine::Animation> goAnimation;
  engine::Ref<engine::ui::Text> txt_Num;

  // A new number from "UI/Render/HPHUDRender" under the UI root.
  static HPHUDRender* Get();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
