#pragma once
// The trial-gun offer at the start of some chapters, over the paused battle: the
// gun's picture, name and power, and two choices, a video for the gun (Btn_GetAword,
// GetAword) or no thanks (img_Close, ToHide). Either way the battle goes on when it
// closes; a failed video leaves it open over the still paused battle. Its template is
// saved hidden.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class TryGunView final : public ViewBase {
 public:
  engine::Ref<engine::ui::Image> Img_Weapon;
  engine::Ref<engine::ui::Text> Txt_GunName;
  engine::Ref<engine::ui::Text> Txt_power;
  engine::Ref<engine::ui::Button> Btn_GetAword;
  engine::Ref<engine::ui::Image> img_Close;

  static TryGunView* Instance();
  static void Init();
  // Offers the gun GunID in front of every view.
  void ToShow(int GunID);
  // Resumes the battle and closes.
  void ToHide();
  // A rewarded video; on success the offered gun goes in hand for this battle.
  void GetAword();

  int tryGunId() const { return TryGunId; }
  // "Power：" (a full-width colon) and the power in the short gold format.
  static std::string PowerText(int combatPower);

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void BindButtons();

  int TryGunId = 0;
};

}  // namespace holdout
