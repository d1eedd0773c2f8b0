#include "meta/LotteryView.h"

namespace holdout {

void LotteryView::BindWidgets(Widgets& w) {
  w("img_Board", img_Board);
  w.Object("box_Wheel", box_Wheel);
  w("img_knob", img_knob);
  w("txt_FreeLotteryCount", txt_FreeLotteryCount);
  w("img_FreeRaffle", img_FreeRaffle);
  w("txt_FreeRaffle", txt_FreeRaffle);
  w("img_VideoIcon", img_VideoIcon);
  w("img_DiamondRaffle", img_DiamondRaffle);
  w("img_Close", img_Close);
  w.NumberedObjects("box_Item", 0, 7, slots);
}

}  // namespace holdout
