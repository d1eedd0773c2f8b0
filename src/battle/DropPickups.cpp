/*
 * Carries out what a pickup gives once it is shot: each operation changes the battle or the save,
 * updates the HUD where screens are installed, and destroys the pickup's object. Until then
 * PickupSink::Step lowers that object a fixed amount per frame. ReduceOneBoom and isSwitchGun are
 * left set for GameManager::ResetData_SingleBattle, which reads them to undo what was only lent.
 */
#include "battle/DropPickups.h"

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/IBattleScreens.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace holdout {

void PickupSink::Step(engine::GameObject* pickup) {
  // From a height of 15 the 43rd step leaves it at 2.1, still above 2, and the 44th at 1.8, where
  // it stays.
  if (pickup && pickup->transform().position().y > kStopAbove) pickup->transform().Translate({0.f, -kStep, 0.f});
}

void AddBlood::AddPlayerHP() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->minusedHeart <= 0) return;
  IBattleScreens* screens = IBattleScreens::Current();
  engine::GameObject* hearts = screens ? screens->BattleHud().box_Hearts.get() : nullptr;
  // Hearts are hidden from child 0 up, so with minusedHeart at 2 the last one lost is child 1.
  const size_t back = static_cast<size_t>(gm->minusedHeart - 1);
  if (hearts && back < hearts->childCount()) hearts->GetChild(back)->SetActive(true);
  gm->minusedHeart -= 1;
  DestroyObject();
}

void AddBlood::DestroyObject() { engine::Destroy(gameObject()); }

void AddBoom::AddBooms() {
  if (GameManager* gm = GameManager::Instance()) gm->ReduceOneBoom = true;
  GameDataManager::AddCombatItem(ECombatItemType::Grenade, 1);
  if (IBattleScreens* screens = IBattleScreens::Current()) screens->UpdateGrenadeCount();
  DestroyObject();
}

void AddBoom::DestroyObject() { engine::Destroy(gameObject()); }

void AddGun::SwitchGun() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  auto row = ConfigManager::Instance().GetGunBuffConfig(GameDataManager::gameSave.currPushLevel);
  if (!row) {
    engine::Log::Error("No lent-gun row for chapter " + std::to_string(GameDataManager::gameSave.currPushLevel));
  } else if (GunRuntime* g = gm->gunRuntime.get()) {
    g->RandomGun(row->GunID);
  }
  gm->isSwitchGun = true;
  if (IBattleScreens* screens = IBattleScreens::Current()) screens->StartGunPie();
  engine::Destroy(gameObject());
}

}  // namespace holdout
