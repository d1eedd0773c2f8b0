#pragma once
// The result screen over the battle HUD when a battle ends, won or lost: headshots,
// kills, gold and diamonds earned, and the ways on (home, again, next, a video for
// the earnings once more). Created hidden.

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class WinView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Text> txt_WinLose;
  engine::Ref<engine::ui::Text> txt_num1;
  engine::Ref<engine::ui::Text> txt_num2;
  engine::Ref<engine::ui::Text> txt_num3;
  engine::Ref<engine::ui::Text> txt_num4;
  engine::Ref<engine::ui::Button> Btn_GoHome;
  engine::Ref<engine::ui::Button> Btn_SeeMovie;
  engine::Ref<engine::ui::Button> Btn_next;
  engine::Ref<engine::ui::Button> Btn_again;

  static WinView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
