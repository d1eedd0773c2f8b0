#include "ui/BattleView.h"

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "data/GameDataManager.h"
#include "ui/SettingView.h"
#include "ui/ViewPattern.h"

namespace holdout {

BattleView* BattleView::Instance() { return ViewSlot<BattleView>::Get(); }

void BattleView::Init() {
  auto* view = InstantiateView<BattleView>("UI/BattleView", UiRootObject(), "BattleView");
  ViewSlot<BattleView>::Set(view);
  view->ToHide();
}

void BattleView::ToShow() { SetShown(true); }

void BattleView::ToHide() { SetShown(false); }

void BattleView::ShowZombinBlood(bool isShow) {
  if (engine::ui::Slider* bar = ZombieBlood.get()) bar->gameObject()->SetActive(isShow);
}

void BattleView::CleanPie() {
  for (auto* pie : {&img_Gun1, &img_Gun2, &img_power1, &img_power2})
    if (engine::ui::Image* img = pie->get()) img->gameObject()->SetActive(false);
}

void BattleView::RefrishSwitchGun() {
  const auto& slots = GameDataManager::gameSave.NowHaveGuns;
  for (size_t i = 0; i < Img_SwitchGunGry.size() && i < slots.size(); ++i)
    if (engine::ui::Image* cover = Img_SwitchGunGry[i].get()) cover->gameObject()->SetActive(slots[i] == 0);
}

void BattleView::ReloadIng() {
  engine::Animator* indicator = Reload.get();
  const GameManager* gm = GameManager::Instance();
  const GunRuntime* gun = gm ? gm->gunRuntime.get() : nullptr;
  if (indicator && gun && gun->gunConfig && gun->gunConfig->changeClip > 0.f)
    indicator->speed = 2.f / gun->gunConfig->changeClip;
}

void BattleView::BackToHomeView() {
  if (GameManager* gm = GameManager::Instance()) gm->PauseGame();
  if (SettingView* settings = SettingView::Instance()) settings->ToShow();
}

void BattleView::BindWidgets(Widgets& w) {
  w("SwitchItem", SwitchItem);
  w("Img_UseItem", Img_UseItem);
  w("img_FrontSight", img_FrontSight);
  w("sp_JoyStick", sp_JoyStick);
  w("img_Reload", img_Reload);
  w("img_AUTOText", img_AUTOText);
  w("img_Back", img_Back);
  w("img_CombatItem", img_CombatItem);
  w("img_SG_Close", img_SG_Close);
  w("ReloadingBlod", ReloadingBlod);
  w("ReloadingNum", ReloadingNum);
  w("txt_GrenadeNum", txt_GrenadeNum);
  w.Object("box_SwitchGun", box_SwitchGun);
  w.Object("box_SwitchCombatItem", box_SwitchCombatItem);
  w("ZombieBlood", ZombieBlood);
  w("list_SG", list_SG);
  w("NowGet", NowGet);
  w("goAnimation", goAnimation);
  w.Object("list_father", list_father);
  w("txt_CurrAmmo", txt_CurrAmmo);
  w("txt_MaxAmmo", txt_MaxAmmo);
  w("txt_Wave", txt_Wave);
  w.Object("box_Hearts", box_Hearts);
  w("img_power1", img_power1);
  w("img_power2", img_power2);
  w("img_Gun1", img_Gun1);
  w("img_Gun2", img_Gun2);
  w("Reload", Reload);
  w.Object("ReloadPerfab", ReloadPerfab);
  w.Numbered("Btn_SwitchGun", 0, 2, Btn_SwitchGun);
  w.Numbered("Img_SwitchGunGry", 0, 2, Img_SwitchGunGry);
}

}  // namespace holdout
