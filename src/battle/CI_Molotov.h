#pragma once
// The molotov: flies like the grenade, lights a fire two seconds after its start that
// takes 7 health per unpaused frame from every zombie within 10 units, and goes out
// eight seconds after its start, back to the pool under "CI_Molotov".
#include "battle/CombatItemBase.h"

namespace holdout {

class CI_Molotov : public CombatItemBase {
 public:
  static constexpr int kItemId = 210200;
  static constexpr const char* kSign = "CI_Molotov";
  static constexpr double kIgniteAt = 2.0;
  static constexpr double kEndAt = 8.0;
  // Health the fire takes per frame, not per second.
  static constexpr int kBurnPerFrame = 7;

  // Makes the fire field ("FX/FireSmokeField") and the bottle ("FX/MolotovCocktail").
  CI_Molotov();

  engine::ObjectRef model_G;
  bool canfire = false;

  void EffectStart() override;
  void EffectUpdate() override;
  void LeaveBattle() override;
};

}  // namespace holdout
