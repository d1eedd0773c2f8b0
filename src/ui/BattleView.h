#pragma once
// The battle HUD: hearts, ammunition, wave counter, reticle and aiming pad, the
// combat-item button and its switch arrow, the three gun slots, the two countdown
// pies, the reload indicator, the target health bar and the headshot banner. The
// battle writes most widgets directly through Instance(). Created hidden.
#include <vector>

#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class BattleView : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Button> SwitchItem;
  engine::Ref<engine::ui::Image> Img_UseItem;
  engine::Ref<engine::ui::Image> img_FrontSight;
  engine::Ref<engine::ui::Image> sp_JoyStick;
  engine::Ref<engine::ui::Button> img_Reload;
  engine::Ref<engine::ui::Image> img_AUTOText;
  engine::Ref<engine::ui::Button> img_Back;
  engine::Ref<engine::ui::Button> img_CombatItem;
  engine::Ref<engine::ui::Button> img_SG_Close;
  engine::Ref<engine::ui::Slider> ReloadingBlod;
  engine::Ref<engine::ui::Text> ReloadingNum;
  engine::Ref<engine::ui::Text> txt_GrenadeNum;
  engine::ObjectRef box_SwitchGun;
  engine::ObjectRef box_SwitchCombatItem;
  engine::Ref<engine::ui::Slider> ZombieBlood;
  engine::Ref<engine::ui::ScrollRect> list_SG;
  engine::Ref<engine::ui::ScrollRect> NowGet;
  engine::Ref<engine::Animation> goAnimation;
  engine::ObjectRef list_father;
  engine::Ref<engine::ui::Text> txt_CurrAmmo;
  engine::Ref<engine::ui::Text> txt_MaxAmmo;
  engine::Ref<engine::ui::Text> txt_Wave;
  engine::ObjectRef box_Hearts;
  engine::Ref<engine::ui::Image> img_power1;
  engine::Ref<engine::ui::Image> img_power2;
  engine::Ref<engine::ui::Image> img_Gun1;
  engine::Ref<engine::ui::Image> img_Gun2;
  engine::Ref<engine::Animator> Reload;
  engine::ObjectRef ReloadPerfab;
  std::vector<engine::Ref<engine::ui::Button>> Btn_SwitchGun;    // Btn_SwitchGun0..Btn_SwitchGun2
  std::vector<engine::Ref<engine::ui::Image>> Img_SwitchGunGry;  // Img_SwitchGunGry0..Img_SwitchGunGry2

  static BattleView* Instance();
  static void Init();
  void ToShow();
  void ToHide();
  // The target health bar shown or hidden.
  void ShowZombinBlood(bool isShow);
  // Both countdown pies hidden.
  void CleanPie();
  // Each gun slot's grey cover is up exactly when the slot holds no gun.
  void RefrishSwitchGun();
  // The reload indicator's animation (two seconds long) spread over the gun's reload.
  void ReloadIng();
  // The settings button: pauses the battle and opens the settings panel.
  void BackToHomeView();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
