#pragma once
// The grenade: flies from above the player to the floor point under the sight,
// explodes one second after its start, killing every zombie within 10 units, and
// returns to the pool under "CI_Grenade" eight seconds after its start.
#include "battle/CombatItemBase.h"

namespace holdout {

class CI_Grenade : public CombatItemBase {
 public:
  static constexpr int kItemId = 210100;
  static constexpr const char* kSign = "CI_Grenade";
  static constexpr double kExplodeAt = 1.0;
  static constexpr double kReturnAt = 8.0;

  // Makes the explosion ("FX/flarespikes") and the model ("FX/Grenade").
  CI_Grenade();

  engine::ObjectRef model_G;

  void EffectStart() override;
  void EffectUpdate() override;
  void LeaveBattle() override;

 private:
  void Explode();
};

}  // namespace holdout
