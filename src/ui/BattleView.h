#pragma once
// The battle HUD: hearts, ammunition, wave counter, reticle and aiming pad, the
// combat-item button and its switch arrow, the three gun slots, the two countdown
// pies, the reload indicator, the target health bar and the headshot banner, with a
// manual reload button and the video mini-gun. The battle writes most widgets
// directly through Instance(); the HUD owns the item selection, the pies, the zombie
// shout at the start of a battle and its buttons' handlers. Created hidden.
#include <vector>

#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class BattleView final : public WidgetComponent {
 public:
  // Seconds from a battle's start to the zombie shout.
  static constexpr double kShoutDelay = 6.0;
  // Fill a countdown pie loses per second of each step (the gun pie steps twice a frame).
  static constexpr float kPieRate = 0.05f;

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
  float TimeAddang = 0.f;
  bool isOpenCombatItem = false;
  float Angle = -90.f;
  // The fast-reload pie and the temporary-gun pie are running.
  bool Power = false;
  bool GunTime = false;
  engine::Ref<engine::ui::Image> img_power1;
  engine::Ref<engine::ui::Image> img_power2;
  engine::Ref<engine::ui::Image> img_Gun1;
  engine::Ref<engine::ui::Image> img_Gun2;
  std::vector<engine::Ref<engine::ui::Button>> Btn_SwitchGun;    // Btn_SwitchGun0..Btn_SwitchGun2
  std::vector<engine::Ref<engine::ui::Image>> Img_SwitchGunGry;  // Img_SwitchGunGry0..Img_SwitchGunGry2
  float PowerTime = 1.f;
  engine::Ref<engine::Animator> Reload;
  engine::ObjectRef ReloadPerfab;
  // Each slot's gun picture and the frame round the slot of the gun in hand.
  std::vector<engine::Ref<engine::ui::Image>> img_SlotGun;  // img_SlotGun0..img_SlotGun2
  std::vector<engine::Ref<engine::ui::Image>> img_SlotOn;   // img_SlotOn0..img_SlotOn2
  // The manual reload and the video mini-gun.
  engine::Ref<engine::ui::Button> btn_ReloadGun;
  engine::Ref<engine::ui::Button> btn_MiniGun;
  // Damage numbers shown so far, for the step each new one takes from the last.
  unsigned damageNumbersShown = 0;

  static BattleView* Instance();
  static void Init();
  // Binds the buttons: fire mode, settings, item use, the switch arrow, the gun slots,
  // the manual reload and the mini-gun.
  void InstanceInit();
  // Every battle start: the HUD up, the zombie shout 6 s later, the tutorials' item.
  void ToShow();
  void ToHide();
  void Update() override;

  void SwitchAuto();
  // The settings button (and the back key in a battle): pauses and opens the settings.
  void BackToHomeView();
  // The item button: uses the selected item, or opens the shop over the paused battle
  // when none is left.
  void OnClick_SwitchCombatItem();
  // The switch arrow: grenade, molotov, landmine, grenade, ...
  void Btn_SwitchItem();
  // Gun slot 0..2; a slot without a gun does nothing.
  void SwitchGun(int num);
  // The next slot after the gun in hand that holds a gun, round to the first.
  void SwitchToNextGun();
  // A rewarded video for the mini-gun.
  void UseMiniGun();
  // A reload the player asked for (the faster one), unless one is running.
  void ReloadGun();
  // Each gun slot's picture, and its grey cover up exactly when the slot holds no gun.
  void RefrishSwitchGun();
  // The selected item's icon.
  void RefrishItem();
  // How many of the selected item the player owns.
  void UpdateGrenadeCount();
  // The head-shot kill's cheer: the sound "KilHead" and the banner's "ani_killhead".
  void KillHeadView();
  // The target health bar's value (0..1), and the bar shown or hidden.
  void refreshZombinBlood(float Blood);
  void ShowZombinBlood(bool isShow);
  // No zombie shout from now on (the result screen opened).
  void notCanSpeak();
  // The reload indicator's animation (two seconds long) spread over the gun's reload.
  void ReloadIng();
  // Both countdown pies stopped and hidden.
  void CleanPie();
  // The temporary gun's pie shown full and running (it empties in 10 s).
  void StartGunPie();
  // The fast-reload pie shown full and running (half empty when the 10 s buff ends).
  void StartPowerPie();
  // The fast-reload pie hidden (the buff ended).
  void HidePowerPie();

  // The selected combat item: 1 grenade, 2 molotov, 3 landmine.
  int nowUse() const { return NowUse; }
  bool canSpeakNow() const { return canSpeak; }
  float gunPieTime() const { return Guntime; }

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  // Keys and controller buttons of a running battle: the same handlers as the HUD's buttons.
  void ReadGameActions();
  static bool GuideHoldsItems();
  // A touch at the control's centre would reach it, not something over it.
  bool TouchReaches(engine::Component* control);
  engine::ui::Button* SlotButton(int slot) const;
  // The slot SwitchToNextGun takes, or -1.
  int NextGunSlot() const;
  void PlayZombieShout();
  void GunPieStep(float dt);
  void PowerPieStep(float dt);
  void RefrishSlotInHand();

  bool canSpeak = false;
  bool ask = true;
  int NowUse = 1;
  float Guntime = 1.f;
};

}  // namespace holdout
