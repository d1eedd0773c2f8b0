/*
 * Throws a pooled grenade: EffectStart aims it and starts two timers, EffectUpdate moves the model
 * each frame, and the first timer's Explode kills through the base's blast. The second timer hands
 * the item back to the pool even when the battle has ended in between.
 */
#include "battle/CI_Grenade.h"

#include "battle/Pool.h"
#include "engine/core/game_object.h"
#include "engine/resources/instantiate.h"

namespace holdout {

CI_Grenade::CI_Grenade() {
  eff_1 = engine::Instantiate("FX/flarespikes", nullptr);
  model_G = engine::Instantiate("FX/Grenade", nullptr);
}

void CI_Grenade::EffectStart() {
  CombatItemBase::EffectStart();
  SetLandmine();
  Launch(model_G, "炸弹最终的位置");
  After(kExplodeAt, [](CombatItemBase& self) { static_cast<CI_Grenade&>(self).Explode(); });
  After(kReturnAt, [](CombatItemBase& self) {
    self.LeaveLiveList();
    Pool::Recover(kSign, std::static_pointer_cast<CI_Grenade>(self.shared_from_this()));
  });
}

void CI_Grenade::EffectUpdate() { Fly(model_G); }

void CI_Grenade::LeaveBattle() { HideAll({&model_G, &eff_1}); }

void CI_Grenade::Explode() {
  // A battle that ended during the flight has already hidden both parts, so the blast must neither
  // show nor kill.
  if (leftBattle) return;
  dTime = 0.f;
  PlayLandmine();
  // The grenade is spent: only the blast is left to see.
  if (engine::GameObject* m = model_G.get()) m->SetActive(false);
  BlastZombies();
}

}  // namespace holdout
