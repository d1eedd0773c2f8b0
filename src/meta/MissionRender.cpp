#include "meta/MissionRender.h"

namespace holdout {

void MissionRender::BindWidgets(Widgets& w) {
  w("img_Mission", img_Mission);
  w("img_BGMission", img_BGMission);
  w("txt_Des", txt_Des);
  w("txt_Name", txt_Name);
  w("txt_Reward", txt_Reward);
  w("txt_Progress", txt_Progress);
  w("pb_Mission", pb_Mission);
  w("img_DiamondReward", img_DiamondReward);
}

}  // namespace holdout
