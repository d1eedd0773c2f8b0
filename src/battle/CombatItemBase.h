#pragma once
// Base of the combat items (grenade, molotov, landmine): plain pooled objects, not
// scene components. The battle controller keeps the items now in effect in
// allCombatItemArray and ticks each one's EffectUpdate every unpaused frame. The
// three item kinds and their pool come with the items.
namespace holdout {

class CombatItemBase {
 public:
  virtual ~CombatItemBase() = default;
  virtual void EffectStart() {}
  virtual void EffectUpdate() {}
  virtual void EffectEnd() {}
};

}  // namespace holdout
