#pragma once
// The lucky wheel: the board (img_Board) with its eight prize slots (box_Item0..7
// under box_Wheel, each a text then an icon), the pointer img_knob, the spins-left
// text and the free and diamond spin buttons. Made by whatever opens it; it keeps
// no Instance.
#include <vector>

#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class LotteryView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Image> img_Board;
  engine::ObjectRef box_Wheel;
  engine::Ref<engine::ui::Image> img_knob;
  engine::Ref<engine::ui::Text> txt_FreeLotteryCount;
  engine::Ref<engine::ui::Image> img_FreeRaffle;
  engine::Ref<engine::ui::Text> txt_FreeRaffle;
  engine::Ref<engine::ui::Image> img_VideoIcon;
  engine::Ref<engine::ui::Image> img_DiamondRaffle;
  engine::Ref<engine::ui::Image> img_Close;
  std::vector<engine::ObjectRef> slots;  // box_Item0..box_Item7

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
