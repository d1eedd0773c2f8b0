#pragma once
// Base of the combat items (grenade, molotov, landmine): plain pooled objects, not
// scene components. Each item owns two scene objects made from its templates when the
// item is made and kept for the life of the process: the model that flies and the
// effect (eff_1), which is also the point where the item acts. The battle controller
// keeps the items now in effect in allCombatItemArray and ticks each one's
// EffectUpdate every unpaused frame; the items' timers run on the game clock and go
// on through a pause.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace holdout {

class ZombieRuntime;

class CombatItemBase : public std::enable_shared_from_this<CombatItemBase> {
 public:
  // Reach of an item's blast and fire, and the distance at which a mine goes off.
  static constexpr float kBlastRadius = 10.f;
  static constexpr float kMineTrigger = 2.f;
  // The throw starts this high above the player rig.
  static constexpr float kThrowHeight = 11.f;

  virtual ~CombatItemBase() = default;

  int id = 0;
  float duration = 0.f;
  float endTime = 0.f;
  float tickTimer = 0.f;
  engine::ObjectRef eff_1;
  // Set when the battle ends under the item; cleared when it is thrown again.
  bool leftBattle = false;
  // The flight: its target, its time, gravity, launch velocity, the fall's velocity
  // so far and the time flown.
  engine::vec3 positionB{0.f};
  float time = 1.f;
  float g = -10.f;
  engine::vec3 speed{0.f};
  engine::vec3 Gravity{0.f};
  float dTime = 0.f;

  virtual void EffectStart();
  virtual void EffectUpdate() {}
  virtual void EffectEnd() {}
  // The battle this item was used in is over while the item still waits for its
  // moment (a mine no zombie reached): it goes out of sight and back to its pool.
  // Items whose timers return them only go out of sight and act no more; their
  // timers still return them to the pool.
  virtual void LeaveBattle() {}

  // eff_1 to the last floor point of the gun's latest aim ray (x and z; its own
  // height kept). With no floor hit it stays where it is.
  void SetLandmine();
  // Restarts eff_1's effect (inactive, then active again).
  void PlayLandmine();
  // Out of the battle controller's live list.
  void LeaveLiveList();

 protected:
  // The floor points of the gun's latest aim ray, in hit order.
  static std::vector<engine::vec3> FloorHits();
  // The flight's start: the model shown 11 above the rig, the target the last floor
  // hit (kept with none), the launch velocity that lands it there in `time` seconds.
  // logLine, when given, is written with each floor point taken.
  void Launch(const engine::ObjectRef& model, const char* logLine = nullptr);
  // leftBattle set and each part hidden: nothing of the item shows on the home map.
  void HideAll(std::initializer_list<const engine::ObjectRef*> parts);
  // One frame of flight; the model stops at the first frame that leaves it at or
  // below the target's height.
  void Fly(const engine::ObjectRef& model);
  // The blast: every zombie within 10 units of eff_1 killed.
  void BlastZombies();
  // Calls fn for every live zombie whose squared distance from eff_1 is below
  // squaredReach, walking the live list from the last to the first; fn returns false
  // to stop the walk. Zombies that an earlier call took off the field are skipped.
  void ForZombiesNear(float squaredReach, const std::function<bool(ZombieRuntime&)>& fn) const;
  // A one-shot timer on the game clock that keeps this item alive until it fires.
  void After(double seconds, std::function<void(CombatItemBase&)> fn);
};

}  // namespace holdout
