#pragma once
// The landmine: thrown like the grenade, it lies armed at its target point (the
// trigger is there from the start, even while the mine is in the air) until a zombie
// comes within 2 units, then kills every zombie within 10 units and returns to the
// pool under "Cl_Landmine" six seconds later.
#include "battle/CombatItemBase.h"

namespace holdout {

class Cl_Landmine : public CombatItemBase {
 public:
  static constexpr int kItemId = 210300;
  static constexpr const char* kSign = "Cl_Landmine";
  static constexpr double kFlightClockResetAt = 1.0;
  static constexpr double kReturnAfterBlast = 6.0;

  // Makes the explosion ("FX/flarespikes") and the mine ("FX/LandMine").
  Cl_Landmine();

  bool isboom = false;
  bool canboom = true;
  engine::ObjectRef model_L;

  void EffectStart() override;
  void EffectUpdate() override;
  // An armed mine left from a battle that ended is picked up: hidden and pooled.
  void LeaveBattle() override;

 private:
  void Explode();
};

}  // namespace holdout
