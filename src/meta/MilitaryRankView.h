#pragma once
// The military-rank ladder: the player's rank, its insignia and the combat power at
// the top, and one row per rank from the player's upward under List_Father, the
// player's own highlighted. The ranks are the rank table's rows in stored order
// (ascending power). Rebuilt at every opening; its template is saved hidden and
// its close button hides it.
#include <memory>

#include "data/ConfigRows.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class MilitaryRankView final : public WidgetComponent {
 public:
  // The combat power this screen ranks the player by.
  static constexpr int kPlayerPower = 1000;

  engine::Ref<engine::ui::Text> Txt_name;
  engine::Ref<engine::ui::Text> Txt_power;
  // The player's rank at the last refresh; none when no rank lies within the power.
  std::shared_ptr<MilitaryRankConfig> PlayerMilitaryRank;
  engine::ObjectRef List_Father;
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Image> img_HeaderBadge;  // the player's insignia by the header

  static MilitaryRankView* Instance();
  static void Init();
  // Binds the close button.
  void InstanceInit();
  // Shows the ladder in front, rebuilt from the table.
  void ToShow();
  void ToHide();
  void ToHide(engine::ui::PointerEventData&) { ToHide(); }

  // The last row, walking from the top rank down, whose needed power is within
  // `power`; none when even the first needs more.
  static std::shared_ptr<MilitaryRankConfig> RankForPower(int power);

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void Refresh();
};

}  // namespace holdout
