#pragma once
// What the battle asks of the screens, which sit on higher floors (src/ui, src/meta)
// and so cannot be included here. src/ui implements it (UiBattleScreens, forwarding
// the meta screens' part through IMetaScreens) and installs it with Install when its
// module registers; the implementation keeps no state. Process-wide, like component
// registration: the installed screens stay across Worlds and act on the current
// World's views, doing nothing for a view that does not exist yet.
#include <array>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene3d/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace holdout {

// The battle HUD's widgets that the battle writes directly (hearts, reticle, aiming
// pad, ammunition and wave texts, the fire-mode label, the reload indicator, the
// target health bar). Weak handles: none before the HUD is created.
struct BattleHudWidgets {
  engine::ObjectRef box_Hearts;
  engine::Ref<engine::ui::Image> img_FrontSight;
  engine::Ref<engine::ui::Image> sp_JoyStick;
  engine::Ref<engine::ui::Text> txt_CurrAmmo;
  engine::Ref<engine::ui::Text> txt_MaxAmmo;
  engine::Ref<engine::ui::Text> txt_Wave;
  engine::Ref<engine::ui::Image> img_AUTOText;
  engine::ObjectRef ReloadPerfab;
  engine::Ref<engine::Animator> Reload;
  engine::Ref<engine::ui::Slider> ZombieBlood;
};

class IBattleScreens {
 public:
  virtual ~IBattleScreens() = default;

  // The installed screens; nullptr before src/ui installed them (a build without
  // screens, or a test that removed them).
  static IBattleScreens* Current();
  static void Install(IBattleScreens* screens);

  // --- the battle HUD (BattleView)
  virtual BattleHudWidgets BattleHud() = 0;
  virtual void ShowBattleView() = 0;
  virtual void HideBattleView() = 0;
  virtual bool BattleViewActive() = 0;
  virtual void ShowZombinBlood(bool show) = 0;
  virtual void CleanPie() = 0;
  // The borrowed gun's countdown pie shown full and running.
  virtual void StartGunPie() {}
  // The unlimited-fire countdown pie shown full and running, and hidden at its end.
  virtual void StartPowerPie() {}
  virtual void HidePowerPie() {}
  // The item button's count of the selected item, read again from the save.
  virtual void UpdateGrenadeCount() {}
  virtual void RefrishSwitchGun() = 0;
  virtual void RefrishItem() = 0;
  // A reload begins: the indicator plays over the gun's reload time.
  virtual void ReloadIng() = 0;
  // The HUD's settings button (also the back key in a battle): pause and open the
  // settings panel.
  virtual void BattleBackToHomeView() = 0;
  // The head-shot kill's cheer: its sound and the HUD banner's clip "ani_killhead".
  virtual void KillHeadView() = 0;
  // A new floating damage number (its own object, gone 3 s later) at a screen point
  // (pixels from the bottom-left; depth ignored): ceiling(dmg) with its sign, red for
  // a head shot, white otherwise.
  virtual void ShowDamageNumber(float dmg, bool isHeadShot, engine::vec3 screenPoint) = 0;
  // The first hit of the tutorial battle: the overlay moves past its aiming lesson.
  virtual void CombatGuideFirstHit() = 0;

  // --- start-up and home
  // Creates every view, once (UIManager.Init); throws when a view cannot be built.
  virtual void InitViews() = 0;
  virtual void ShowHomeView() = 0;
  virtual void HideHomeView() = 0;
  virtual void ShowTomorrowGiftView() = 0;
  virtual void HideTomorrowGiftView() = 0;
  // The chapter strip, refreshed and brought to the front.
  virtual void RefreshPushLevelView() = 0;
  // The currency bar to the front of the UI root.
  virtual void CurrencyViewToTop() = 0;
  // The daily check-in screen.
  virtual void ShowCheckingView2() = 0;

  // --- results and offers
  virtual void ShowWinView(int kilHeadNum, int kilNum, int earnedGold, int earnedDiamond, bool isWin) = 0;
  virtual void ShowResurrectionView() = 0;
  virtual void ShowTryGunView(int gunId) = 0;
  virtual bool GameGuideViewActive() = 0;
  virtual void HideGameGuideView() = 0;

  // The armory's default gun per weapon slot (it works them out from the owned guns
  // first); 0 where it has none.
  virtual std::array<int, 3> GetSuperGun() = 0;
};

}  // namespace holdout
