#pragma once
// ZombieRuntime: one zombie on the field, added by the wave spawner to the object
// it instantiated from the zombie's template. It plays the birth, then walks
// straight ahead along its own forward axis until it is halted, removed or killed.
// The four battle statistics live here as statics, zeroed when a battle starts and
// at World teardown. Damage, death with pay and the line trigger come with the combat.
#include <memory>

#include "data/ConfigRows.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/scene3d/animator.h"
#include "engine/time/timers.h"

namespace holdout {

class ZombieRuntime : public engine::Component {
 public:
  static constexpr double kBirthSeconds = 1.8;

  static inline int KilNum = 0;
  static inline int KilheadNum = 0;
  static inline int earned_Gold_SingleBattle = 0;
  static inline int earned_Diamond_SingleBattle = 0;
  static void ResetStatistics();

  engine::ObjectRef owner;
  engine::Ref<engine::Animator> animator;
  std::shared_ptr<ZombieConfig> config;
  int hp = 0;
  bool canWalk = false;
  int Maxhp = 0;
  bool isPlayingDieAni = false;
  engine::TimerHandle timer_TurnToWalk;

  // Health from the row and the current chapter, the birth, then walking 1.8 s later.
  void Init(engine::GameObject* ownerObject, std::shared_ptr<ZombieConfig> row);
  // Ends the birth: walks on, unless the battle is paused (GameContinue calls again).
  void TurnToWalk();
  // Takes the zombie off the field without pay: out of the live list, destroyed at
  // once. isLine: it reached the defended line (then the last one out may win).
  void DestroyZombieByCrossLine(bool isLine);

  void Update() override;
};

}  // namespace holdout
