/*
 * Makes and fills a single row of the rank ladder. MilitaryRankView creates the row with Get and
 * then passes it a rank through SetData, which looks back at that view to decide on the highlight.
 */
#include "meta/MilitaryRankRender.h"

#include <string>

#include "meta/MilitaryRankView.h"
#include "ui/ViewPattern.h"

namespace holdout {

MilitaryRankRender* MilitaryRankRender::Get(engine::GameObject* parent) {
  return InstantiateView<MilitaryRankRender>("UI/Render/MilitaryRankRender", parent, "MilitaryRankRender");
}

void MilitaryRankRender::SetData(const MilitaryRankConfig& data) {
  if (auto* t = Txt_Name.get()) t->SetText(data.name);
  if (auto* t = Txt_Power.get()) t->SetText("战力" + std::to_string(data.neededPower));
  if (auto* t = Txt_Gold.get()) t->SetText(std::to_string(data.output));
  if (auto* i = MilitaryRank1.get()) i->SetSprite("UI_Image/MilitaryRankView/" + data.icon1);
  if (auto* i = MilitaryRank2.get()) i->SetSprite("UI_Image/MilitaryRankView/" + data.icon2);
  // The view must have set PlayerMilitaryRank before it fills its rows. Ranks are matched by name,
  // so two rows sharing a name would both be highlighted.
  const MilitaryRankView* view = MilitaryRankView::Instance();
  const bool mine = view && view->PlayerMilitaryRank && view->PlayerMilitaryRank->name == data.name;
  // The two flags are opposites, so one background replaces the other.
  if (auto* i = bg1.get()) i->SetEnabled(!mine);
  if (auto* i = bg2.get()) i->SetEnabled(mine);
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
