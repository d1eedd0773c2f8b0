#pragma once
// The login-gift box on the home screen, with the enlarged gift (box_GiftBG) that
// opens over everything when it is tapped. Created shown; the battle hides it.

#include "engine/ui/graphic.h"
#include "ui/ViewBase.h"

namespace holdout {

class TomorrowGiftView : public ViewBase {
 public:
  engine::ObjectRef box_GiftBG;
  engine::Ref<engine::ui::Text> txt_Des;
  engine::Ref<engine::ui::Image> img_Close;
  engine::ObjectRef box_Gift;
  engine::Ref<engine::ui::Image> img_Reward;
  engine::Ref<engine::ui::Text> txt_TomorrowGet;
  engine::Ref<engine::ui::Image> img_Gold;
  engine::Ref<engine::ui::Image> img_Diamond;

  static TomorrowGiftView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
