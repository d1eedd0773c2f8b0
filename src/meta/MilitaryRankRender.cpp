#include "meta/MilitaryRankRender.h"

#include "ui/ViewPattern.h"

namespace holdout {

MilitaryRankRender* MilitaryRankRender::Get(engine::GameObject* parent) {
  return InstantiateView<MilitaryRankRender>("UI/Render/MilitaryRankRender", parent, "MilitaryRankRender");
}

void MilitaryRankRender::BindWidgets(Widgets& w) {
  w("Txt_Name", Txt_Name);
  w("Txt_Power", Txt_Power);
  w("Txt_Gold", Txt_Gold);
  w("MilitaryRank1", MilitaryRank1);
  w("MilitaryRank2", MilitaryRank2);
  w("bg1", bg1);
  w("bg2", bg2);
}

}  // namespace holdout
