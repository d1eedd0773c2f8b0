/*
 * Passes the battle's requests on to whichever screen object exists at the moment of the call.
 * Views of this folder are found through their static Instance, the meta screens through the
 * interface held by UIManager. Commands without a target are dropped, while queries fall back to
 * an empty set, false or zeros. InitViews has to come first for the views that UIManager creates,
 * and it is the one call that logs when its target is absent.
 */
#include "ui/UiBattleScreens.h"

#include "engine/core/log.h"
#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/HPHUDRender.h"
#include "ui/HomeView.h"
#include "ui/IMetaScreens.h"
#include "ui/PushLevelView.h"
#include "ui/ResurrectionView.h"
#include "ui/TryGunView.h"
#include "ui/UIManager.h"
#include "ui/WinView.h"

namespace holdout {

UiBattleScreens& UiBattleScreens::Get() {
  // RegisterUiModule installs the address of this object, which stays valid because a local static
  // lives until the process ends.
  static UiBattleScreens screens;
  return screens;
}

BattleHudWidgets UiBattleScreens::BattleHud() {
  BattleView* v = BattleView::Instance();
  if (!v) return {};
  // The widgets are matched by position, so their order here must follow the one BattleHudWidgets
  // expects. Without a view the caller receives an empty set and has to cope with it.
  return {v->box_Hearts, v->img_FrontSight, v->sp_JoyStick,  v->txt_CurrAmmo, v->txt_MaxAmmo,
          v->txt_Wave,   v->img_AUTOText,   v->ReloadPerfab, v->Reload,       v->ZombieBlood};
}

void UiBattleScreens::ShowBattleView() {
  if (BattleView* v = BattleView::Instance()) v->ToShow();
}

void UiBattleScreens::HideBattleView() {
  if (BattleView* v = BattleView::Instance()) v->ToHide();
}

bool UiBattleScreens::BattleViewActive() {
  BattleView* v = BattleView::Instance();
  // An inactive parent also makes this false, even when the view's own flag is on. The null test
  // must stay first, as it guards the call through v.
  return v && v->gameObject()->activeInHierarchy();
}

void UiBattleScreens::ShowZombinBlood(bool show) {
  if (BattleView* v = BattleView::Instance()) v->ShowZombinBlood(show);
}

void UiBattleScreens::CleanPie() {
  if (BattleView* v = BattleView::Instance()) v->CleanPie();
}

void UiBattleScreens::StartGunPie() {
  if (BattleView* v = BattleView::Instance()) v->StartGunPie();
}

void UiBattleScreens::StartPowerPie() {
  if (BattleView* v = BattleView::Instance()) v->StartPowerPie();
}

void UiBattleScreens::HidePowerPie() {
  if (BattleView* v = BattleView::Instance()) v->HidePowerPie();
}

void UiBattleScreens::UpdateGrenadeCount() {
  if (BattleView* v = BattleView::Instance()) v->UpdateGrenadeCount();
}

void UiBattleScreens::RefrishSwitchGun() {
  if (BattleView* v = BattleView::Instance()) v->RefrishSwitchGun();
}

void UiBattleScreens::RefrishItem() {
  if (BattleView* v = BattleView::Instance()) v->RefrishItem();
}

void UiBattleScreens::ReloadIng() {
  if (BattleView* v = BattleView::Instance()) v->ReloadIng();
}

void UiBattleScreens::BattleBackToHomeView() {
  if (BattleView* v = BattleView::Instance()) v->BackToHomeView();
}

void UiBattleScreens::KillHeadView() {
  if (BattleView* v = BattleView::Instance()) v->KillHeadView();
}

void UiBattleScreens::ShowDamageNumber(float dmg, bool isHeadShot, engine::vec3 screenPoint) {
  // The number object is separate from the battle view, so a number can still be shown without a
  // HUD.
  HPHUDRender* number = HPHUDRender::Get();
  if (!number) return;
  number->Init(dmg, isHeadShot);
  BattleView* hud = BattleView::Instance();
  // The depth of the screen point is dropped. The counter is read before it is raised: at 4, this
  // number is placed with index 4 and the next with 5. Without a HUD the index stays 0.
  number->PlaceAtScreenPoint({screenPoint.x, screenPoint.y}, hud ? hud->damageNumbersShown++ : 0);
}

void UiBattleScreens::CombatGuideFirstHit() {
  if (GameGuideView* guide = GameGuideView::Instance()) guide->FirstHit();
}

void UiBattleScreens::InitViews() {
  // Repeating this call in one World builds nothing new, since UIManager::Init refuses a second
  // run and logs an error.
  if (UIManager* ui = UIManager::Instance())
    ui->Init();
  else
    engine::Log::Warn("no UI root (UIManager) in this World; no views are made");
}

void UiBattleScreens::ShowHomeView() {
  if (HomeView* v = HomeView::Instance()) v->ToShow();
}

void UiBattleScreens::HideHomeView() {
  if (HomeView* v = HomeView::Instance()) v->ToHide();
}

void UiBattleScreens::ShowTomorrowGiftView() {
  // The meta pointer is null until SetMetaScreens is called, so requests made earlier have no
  // effect.
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ShowTomorrowGiftView();
}

void UiBattleScreens::HideTomorrowGiftView() {
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->HideTomorrowGiftView();
}

void UiBattleScreens::RefreshPushLevelView() {
  if (PushLevelView* v = PushLevelView::Instance()) v->RefreshView();
}

void UiBattleScreens::CurrencyViewToTop() {
  // CurrencyView is first in CreationOrder, so the views made after it cover it until it is moved
  // up.
  if (CurrencyView* v = CurrencyView::Instance()) v->SetTopLayer();
}

void UiBattleScreens::ShowCheckingView2() {
  if (IMetaScreens* meta = UIManager::MetaScreens()) meta->ShowCheckingView2();
}

void UiBattleScreens::ShowWinView(int kilHeadNum, int kilNum, int earnedGold, int earnedDiamond, bool isWin) {
  // The earned amounts are more than display text: WinView keeps them and adds them to the
  // player's gold and diamonds when its rewarded video pays out.
  if (WinView* v = WinView::Instance()) v->ToShow(kilHeadNum, kilNum, earnedGold, earnedDiamond, isWin);
}

void UiBattleScreens::ShowResurrectionView() {
  if (ResurrectionView* v = ResurrectionView::Instance()) v->ToShow();
}

void UiBattleScreens::ShowTryGunView(int gunId) {
  if (TryGunView* v = TryGunView::Instance()) v->ToShow(gunId);
}

bool UiBattleScreens::GameGuideViewActive() {
  GameGuideView* v = GameGuideView::Instance();
  return v && v->gameObject()->activeInHierarchy();
}

void UiBattleScreens::HideGameGuideView() {
  if (GameGuideView* v = GameGuideView::Instance()) v->ToHide();
}

std::array<int, 3> UiBattleScreens::GetSuperGun() {
  IMetaScreens* meta = UIManager::MetaScreens();
  // Callers get three zeros when no meta screens are installed, so zeros must be handled as a
  // possible answer.
  return meta ? meta->GetSuperGun() : std::array<int, 3>{0, 0, 0};
}

}  // namespace holdout
