/*
 * Carries one zombie from birth to removal. Init sets its health and starts the birth, a timer
 * then calls TurnToWalk, and from there Update moves the owner forward each frame while canWalk
 * holds. Damage enters through AddHP, which calls DestroyZombie at zero health; a zombie that
 * leaves without being killed goes through DestroyZombieByCrossLine. Both exits take the zombie
 * out of ZombieManager's live list before looking at whether that list is empty, because the last
 * one out decides the victory.
 */
#include "battle/ZombieRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/GameManager.h"
#include "battle/IBattleScreens.h"
#include "battle/TriggerCom.h"
#include "battle/ZombieManager.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/scene3d/camera.h"

namespace holdout {

void ZombieRuntime::ResetStatistics() {
  KilNum = 0;
  KilheadNum = 0;
  earned_Gold_SingleBattle = 0;
  earned_Diamond_SingleBattle = 0;
}

void ZombieRuntime::Init(engine::GameObject* ownerObject, std::shared_ptr<ZombieConfig> row) {
  owner = ownerObject;
  config = std::move(row);
  float multiplier = 1.f;
  if (GameManager* gm = GameManager::Instance(); gm && gm->currChapterConfig)
    multiplier = gm->currChapterConfig->xMonsterHP;
  // Single precision, truncated, as the tables are balanced.
  const float health = static_cast<float>(config ? config->HP : 0) * multiplier;
  // The cast drops the fraction: 125 health at a multiplier of 1.5 is 187.5 and becomes 187.
  // Without a row both values are 0.
  hp = Maxhp = static_cast<int>(health);
  animator = ownerObject ? ownerObject->GetComponent<engine::Animator>() : nullptr;
  if (engine::Animator* a = animator.get()) {
    a->farPoseDistance = kFarPoseDistance;
    a->farPoseInterval = kFarPoseInterval;
    a->Play("Born", 0.f);
  }
  canWalk = false;
  // The timer keeps a handle, not a raw pointer, so a zombie destroyed during its birth is found
  // missing when the timer fires.
  engine::Ref<ZombieRuntime> self(this);
  timer_TurnToWalk = engine::World::Current()->timers().Once(
      kBirthSeconds,
      [self] {
        if (ZombieRuntime* z = self.get()) z->TurnToWalk();
      },
      engine::TimerOwner{{}, id(), "birth"});
  // Multiplies the size the object already has, so running Init twice on one object would apply
  // the row's scale twice.
  if (ownerObject && config) ownerObject->transform().localScale *= config->scale;
  if (const ZombieGait* gait = ownerObject ? ownerObject->GetComponent<ZombieGait>() : nullptr; gait && config) {
    // A pace of 1.2 at scale 1.5 gives a stride of 1.8, so a row speed of 0.9 plays the walk at
    // 0.5. A zero stride leaves the default of 1.
    const float stride = gait->pace * (config->scale > 0.f ? config->scale : 1.f);
    if (stride > 0.f) walkSpeed_ = config->speed / stride;
  }
  // Changes the animation alone; Update still moves the body at the row's exact speed.
  walkSpeed_ *= 1.f + Util::GetRandomFloat(-kGaitJitter, kGaitJitter);
}

void ZombieRuntime::TurnToWalk() {
  const GameManager* gm = GameManager::Instance();
  // Leaves canWalk false. The timer fires once, so a zombie whose birth ends during a pause stands
  // still until this is called again.
  if (gm && gm->isGamePaused()) return;
  if (engine::Animator* a = animator.get()) {
    // Each zombie joins the walk at its own point of the stride.
    a->CrossFade("Move", 0.1f, Util::GetRandomFloat(0.f, 1.f));
    a->speed = walkSpeed_;
  }
  canWalk = true;
}

void ZombieRuntime::DestroyZombieByCrossLine(bool isLine) {
  ZombieManager* zm = ZombieManager::Instance();
  if (zm) zm->Remove(this);
  if (timer_TurnToWalk) engine::World::Current()->timers().Cancel(timer_TurnToWalk);
  timer_TurnToWalk = {};
  // This component sits on the object being destroyed, so the lines below use locals and
  // singletons and touch no member.
  if (engine::GameObject* o = owner.get()) engine::World::Current()->DestroyImmediate(o);
  if (!isLine || !zm || !zm->zombiesArray.empty()) return;
  zm->haveBoos = false;
  GameManager* gm = GameManager::Instance();
  // With four hearts lost, the heart this zombie takes is the last: a defeat, not a win.
  if (gm && gm->currChapterConfig && zm->waveCount >= gm->currChapterConfig->totalWave && gm->minusedHeart != 4)
    gm->GameOver_Win();
}

void ZombieRuntime::AddHP(int amount, bool isKillhead) {
  if (isPlayingDieAni) return;
  // Rounds toward positive infinity: a head shot of -5 gives -7.5 and takes 7, while +5 would give
  // back 8.
  const int change = isKillhead ? static_cast<int>(std::ceil(static_cast<float>(amount) * kHeadShotFactor)) : amount;
  hp = std::clamp(hp + change, 0, Maxhp);
  ShowDamageNumber(isKillhead ? static_cast<float>(amount) * kHeadShotFactor : static_cast<float>(amount), isKillhead);
  if (hp <= 0) DestroyZombie(isKillhead);
}

void ZombieRuntime::ShowDamageNumber(float dmg, bool isHeadShot) {
  IBattleScreens* screens = IBattleScreens::Current();
  const GameManager* gm = GameManager::Instance();
  const engine::Camera* cam = gm ? gm->mainCamera.get() : nullptr;
  const engine::GameObject* o = owner.get();
  if (!screens || !cam || !o) return;
  engine::vec3 at = cam->WorldToScreenPoint(o->transform().position() + engine::vec3{0.f, kNumberHeight, 0.f});
  at.z = 0.f;
  screens->ShowDamageNumber(dmg, isHeadShot, at);
}

void ZombieRuntime::DestroyZombie(bool isKillhead) {
  if (isPlayingDieAni) return;
  GameSave& save = GameDataManager::gameSave;
  save.totalKillZombie += 1;
  const GameManager* gm = GameManager::Instance();
  const ChapterConfig* chapter = gm ? gm->currChapterConfig.get() : nullptr;
  // Types 1 to 16 pay coins; another type, or a missing row, pays diamonds. Without a chapter the
  // pay is 0.
  if (config && config->type >= 1 && config->type <= 16) {
    const int coins = chapter ? chapter->dropCoins : 0;
    GameDataManager::AddGold(coins);
    earned_Gold_SingleBattle += coins;
  } else {
    const int diamonds = chapter ? chapter->dropDiamond : 0;
    GameDataManager::AddDiamond(diamonds);
    earned_Diamond_SingleBattle += diamonds;
  }
  IBattleScreens* screens = IBattleScreens::Current();
  if (screens) screens->ShowZombinBlood(false);
  KilNum += 1;
  if (isKillhead) {
    KilheadNum += 1;
    if (screens) screens->KillHeadView();
  }
  ZombieManager* zm = ZombieManager::Instance();
  if (zm) zm->Remove(this);
  if (engine::Animator* a = animator.get()) {
    a->speed = 1.f;
    a->Play("Dead0", 0.f);
  }
  // From here Update, AddHP and DestroyZombie return early, so the body lies still and pays once.
  isPlayingDieAni = true;
  // A zombie killed during its birth would otherwise fade into the walk while its death plays.
  if (timer_TurnToWalk) engine::World::Current()->timers().Cancel(timer_TurnToWalk);
  timer_TurnToWalk = {};
  if (engine::GameObject* o = owner.get()) {
    engine::Destroy(o, kCorpseSeconds);
    if (zm) zm->AddCorpse(o);
  }
  GameDataManager::MissionAddProgress(EMissionType::_1_KillMonster, 1);
  if (!zm || !zm->zombiesArray.empty()) return;
  zm->haveBoos = false;
  GameManager* controller = GameManager::Instance();
  if (controller && controller->currChapterConfig && zm->waveCount >= controller->currChapterConfig->totalWave)
    controller->GameOver_Win();
}

void ZombieRuntime::Update() {
  if (!canWalk || isPlayingDieAni || !config) return;
  // The owner is nearly always this object: no handle to resolve then.
  engine::GameObject* o = owner.id() == gameObject()->id() ? gameObject() : owner.get();
  if (!o) return;
  engine::Transform& t = o->transform();
  const engine::vec3 step{0.f, 0.f, config->speed * o->world().deltaTime()};
  // A root's own values are its world ones: the same step as Translate, without the
  // walks up a chain that is not there, and the same turned step as long as its
  // angles and the step's length stay (a fixed frame time).
  if (o->parent()) {
    t.Translate(step);
    return;
  }
  // Compares bits, not values: a difference such as -0 against 0 merely costs one recomputation.
  // The zero starting values agree with each other, since a zero step turned by any angle is still
  // zero.
  if (std::memcmp(&stepAngles_, &t.localEulerAngles, sizeof stepAngles_) != 0 ||
      std::memcmp(&stepLength_, &step.z, sizeof stepLength_) != 0) {
    stepAngles_ = t.localEulerAngles;
    stepLength_ = step.z;
    turnedStep_ = t.localRotation() * step;
  }
  t.localPosition = t.localPosition + turnedStep_;
}

}  // namespace holdout
