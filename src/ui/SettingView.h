#pragma once
// The settings panel: the sound and vibration switches and the quit button. Each
// switch image holds the sliding knob as its first child and the on and off looks
// "img_Open" and "img_Close", so the template binds the panel's own img_Close by its
// path. Created hidden.

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class SettingView : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Image> knob_Sound;
  engine::Ref<engine::ui::Image> knob_Vibrate;
  engine::Ref<engine::ui::Button> quitGame;

  static SettingView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
