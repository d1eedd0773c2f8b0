#pragma once
// Ten seconds of unlimited fire, on the wall clock: the clip does not change while it
// runs, the HUD's ammunition texts read "-" and its buff pie counts down; at the end
// the clip is full.
#include "battle/BuffManager.h"

namespace holdout {

class Buff_FastReload : public Buff_Base {
 public:
  static constexpr float kSeconds = 10.f;

  void EffectStart() override;
  void EffectUpdate() override;
  void EffectEnd() override;
};

}  // namespace holdout
