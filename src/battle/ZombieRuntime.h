#pragma once
// ZombieRuntime: one zombie on the field, added by the wave spawner to the object
// it instantiated from the zombie's template. It plays the birth, then walks
// straight ahead along its own forward axis until it is halted, removed or killed.
// It takes damage (showing a damage number per hit), dies with kill pay and mission
// progress, or leaves the field at the line; the zombie that leaves the live list
// last after every wave is out ends the battle. The four battle statistics live
// here as statics, zeroed when a battle starts and at World teardown.
#include <memory>

#include "data/ConfigRows.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/scene3d/animator.h"
#include "engine/time/timers.h"

namespace holdout {

class ZombieRuntime final : public engine::Component {
 public:
  static constexpr double kBirthSeconds = 1.8;
  static constexpr double kCorpseSeconds = 3.0;
  static constexpr float kHeadShotFactor = 1.5f;
  // The damage number shows this far above the zombie's feet.
  static constexpr float kNumberHeight = 1.5f;
  // How far one zombie's walk may run faster or slower than its row's pace, so a
  // crowd does not step in time.
  static constexpr float kGaitJitter = 0.06f;
  // Past this distance from the camera a figure is under about 85 px tall on the
  // portrait screen (the street camera's 52 degree view), and its pose is sampled
  // every third frame (20 a second at 60).
  static constexpr float kFarPoseDistance = 25.f;
  static constexpr int kFarPoseInterval = 3;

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
  // Changes health by amount (negative is damage; a head shot changes it by
  // ceiling(amount x 1.5), so -15 takes 22) within 0..Maxhp and shows the number;
  // dies at 0. A dying zombie takes nothing and shows nothing.
  void AddHP(int amount, bool isKillhead);
  // The kill: pay, counters, the death fall, the kill mission, the victory test.
  void DestroyZombie(bool isKillhead);

  void Update() override;

 private:
  void ShowDamageNumber(float dmg, bool isHeadShot);
  // The walk's animator speed: the row's speed over the figure's pace at its size.
  float walkSpeed_ = 1.f;
  // The last frame's step turned by the zombie's angles, kept with what it was made from.
  engine::vec3 stepAngles_{0.f}, turnedStep_{0.f};
  float stepLength_ = 0.f;
};

}  // namespace holdout
