#pragma once
// The tutorial overlay: a full-screen mask darkening everything but a circular hole,
// one line of text and two finger pictures. Only the mask takes touches. Created
// hidden, after the home screen and the battle HUD, whose markers it uses.

#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class GameGuideView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Image> img_mask;
  engine::Ref<engine::ui::Text> txt_Guide;
  engine::Ref<engine::ui::Image> img_1;
  engine::Ref<engine::ui::Image> img_2;

  static GameGuideView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
