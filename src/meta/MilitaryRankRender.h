#pragma once
// One row of the rank ladder, from "UI/Render/MilitaryRankRender": name, power
// needed, gold output, the two insignia and the two backgrounds (bg2 marks the
// player's own rank).

#include "data/ConfigRows.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class MilitaryRankRender final : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Text> Txt_Name;
  engine::Ref<engine::ui::Text> Txt_Power;
  engine::Ref<engine::ui::Text> Txt_Gold;
  engine::Ref<engine::ui::Image> MilitaryRank1;
  engine::Ref<engine::ui::Image> MilitaryRank2;
  engine::Ref<engine::ui::Image> bg1;
  engine::Ref<engine::ui::Image> bg2;

  // A new row from "UI/Render/MilitaryRankRender" under `parent`.
  static MilitaryRankRender* Get(engine::GameObject* parent);
  // Fills the row; it is highlighted when it is the rank view's player rank.
  void SetData(const MilitaryRankConfig& data);

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
