#pragma once
// One mission row, from "UI/Render/MissionRender": the mission text, progress bar
// and figure, the diamond reward and the Go / Claim button (img_Mission, with its
// background img_BGMission and label txt_Des). Rows live until the panel rebuilds
// its list; a row keeps the mission it shows and its position in today's list.
#include <memory>

#include "data/ConfigRows.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

struct GameSave;

class MissionRender final : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Image> img_Mission;
  engine::Ref<engine::ui::Image> img_BGMission;
  engine::Ref<engine::ui::Text> txt_Des;
  engine::Ref<engine::ui::Text> txt_Name;
  engine::Ref<engine::ui::Text> txt_Reward;
  engine::Ref<engine::ui::Text> txt_Progress;
  engine::Ref<engine::ui::Slider> pb_Mission;
  engine::Ref<engine::ui::Image> img_DiamondReward;

  EMissionType missionType = EMissionType::_1_KillMonster;
  int RewardNum = 0;
  std::shared_ptr<MissionConfig> MissionItem;
  int index = 0;

  // Binds the tap on the row's button.
  void Init();
  // Shows `data` (today's mission at position `index`), its progress taken from the
  // counter of its kind.
  void SetData(std::shared_ptr<MissionConfig> data, int index);
  // Go: closes the panel, back on the home screen ready to start. Claim: pays and
  // moves the mission on to the next step of its chain.
  void OnClickMission();

  // The progress counter of a mission kind in the save, or nullptr for an unknown kind.
  static int* CounterOf(GameSave& save, EMissionType type);

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void Claim();
};

}  // namespace holdout
