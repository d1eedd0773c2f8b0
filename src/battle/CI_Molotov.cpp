/*
 * Throws a pooled bottle that sets its target point on fire: EffectStart aims it and starts two
 * timers, the first raises canfire, and EffectUpdate takes health from near zombies on each tick
 * while that flag is up. The second timer lowers it and pools the item. LeaveBattle lowers it
 * early, and leftBattle keeps a late first timer from raising it again.
 */
#include "battle/CI_Molotov.h"

#include "battle/Pool.h"
#include "battle/ZombieRuntime.h"
#include "engine/core/game_object.h"
#include "engine/resources/instantiate.h"

namespace holdout {

CI_Molotov::CI_Molotov() {
  eff_1 = engine::Instantiate("FX/FireSmokeField", nullptr);
  model_G = engine::Instantiate("FX/MolotovCocktail", nullptr);
}

void CI_Molotov::EffectStart() {
  CombatItemBase::EffectStart();
  SetLandmine();
  Launch(model_G);
  After(kIgniteAt, [](CombatItemBase& self) {
    auto& m = static_cast<CI_Molotov&>(self);
    if (m.leftBattle) return;
    m.dTime = 0.f;
    m.PlayLandmine();
    m.canfire = true;
    // The bottle breaks as the fire takes.
    if (engine::GameObject* bottle = m.model_G.get()) bottle->SetActive(false);
  });
  After(kEndAt, [](CombatItemBase& self) {
    auto& m = static_cast<CI_Molotov&>(self);
    m.canfire = false;
    m.LeaveLiveList();
    Pool::Recover(kSign, std::static_pointer_cast<CI_Molotov>(m.shared_from_this()));
    if (engine::GameObject* fire = m.eff_1.get()) fire->SetActive(false);
  });
}

void CI_Molotov::LeaveBattle() {
  canfire = false;
  HideAll({&model_G, &eff_1});
}

void CI_Molotov::EffectUpdate() {
  // With no pause the fire burns from second 2 to second 8: at 60 frames a second that is 360
  // ticks, or 2520 health from a zombie that stays in reach.
  if (canfire)
    ForZombiesNear(kBlastRadius * kBlastRadius, [](ZombieRuntime& z) {
      z.AddHP(-kBurnPerFrame, false);
      return true;
    });
  Fly(model_G);
}

}  // namespace holdout
