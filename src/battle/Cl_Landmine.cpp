/*
 * Throws a pooled mine that waits for a zombie rather than for a timer: each EffectUpdate moves
 * the model, then looks for a zombie near eff_1, and a find sets off Explode. isboom marks the
 * mine as spent, which stops the search. A spent mine is pooled by the timer that Explode starts,
 * an unspent one by LeaveBattle.
 */
#include "battle/Cl_Landmine.h"

#include "battle/Pool.h"
#include "battle/ZombieRuntime.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"

namespace holdout {

Cl_Landmine::Cl_Landmine() {
  eff_1 = engine::Instantiate("FX/flarespikes", nullptr);
  model_L = engine::Instantiate("FX/LandMine", nullptr);
}

void Cl_Landmine::EffectStart() {
  CombatItemBase::EffectStart();
  SetLandmine();
  isboom = false;
  Launch(model_L);
  After(kFlightClockResetAt, [](CombatItemBase& self) { static_cast<Cl_Landmine&>(self).dTime = 0.f; });
}

void Cl_Landmine::EffectUpdate() {
  Fly(model_L);
  if (!canboom || isboom) return;
  bool stepped = false;
  ForZombiesNear(kMineTrigger * kMineTrigger, [&stepped](ZombieRuntime&) {
    stepped = true;
    // One zombie in reach is enough, so the walk stops at the first hit.
    return false;
  });
  if (stepped) Explode();
}

void Cl_Landmine::Explode() {
  PlayLandmine();
  engine::Log::Info("踩中地雷");
  if (engine::GameObject* m = model_L.get()) m->SetActive(false);
  BlastZombies();
  isboom = true;
  After(kReturnAfterBlast, [](CombatItemBase& self) {
    self.LeaveLiveList();
    Pool::Recover(kSign, std::static_pointer_cast<Cl_Landmine>(self.shared_from_this()));
  });
}

void Cl_Landmine::LeaveBattle() {
  // A spent mine already has a timer that pools it; pooling it here as well would put it there
  // twice.
  if (isboom) return;
  // Marked spent so that nothing sets it off again before it is thrown anew.
  isboom = true;
  if (engine::GameObject* m = model_L.get()) m->SetActive(false);
  Pool::Recover(kSign, std::static_pointer_cast<Cl_Landmine>(shared_from_this()));
}

}  // namespace holdout
