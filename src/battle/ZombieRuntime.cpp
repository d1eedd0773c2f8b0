#include "battle/ZombieRuntime.h"

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/ZombieManager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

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
  hp = Maxhp = static_cast<int>(health);
  animator = ownerObject ? ownerObject->GetComponent<engine::Animator>() : nullptr;
  if (engine::Animator* a = animator.get()) a->Play("Born", 0.f);
  canWalk = false;
  engine::Ref<ZombieRuntime> self(this);
  timer_TurnToWalk = engine::World::Current()->timers().Once(
      kBirthSeconds,
      [self] {
        if (ZombieRuntime* z = self.get()) z->TurnToWalk();
      },
      engine::TimerOwner{{}, id(), "birth"});
  if (ownerObject && config) ownerObject->transform().localScale *= config->scale;
}

void ZombieRuntime::TurnToWalk() {
  const GameManager* gm = GameManager::Instance();
  if (gm && gm->isGamePaused()) return;
  if (engine::Animator* a = animator.get()) a->CrossFade("Move", 0.1f);
  canWalk = true;
}

void ZombieRuntime::DestroyZombieByCrossLine(bool isLine) {
  ZombieManager* zm = ZombieManager::Instance();
  if (zm) zm->Remove(this);
  if (timer_TurnToWalk) engine::World::Current()->timers().Cancel(timer_TurnToWalk);
  timer_TurnToWalk = {};
  if (engine::GameObject* o = owner.get()) engine::World::Current()->DestroyImmediate(o);
  if (!isLine || !zm || !zm->zombiesArray.empty()) return;
  zm->haveBoos = false;
  GameManager* gm = GameManager::Instance();
  // With four hearts lost, the heart this zombie takes is the last: a defeat, not a win.
  if (gm && gm->currChapterConfig && zm->waveCount >= gm->currChapterConfig->totalWave && gm->minusedHeart != 4)
    gm->GameOver_Win();
}

void ZombieRuntime::Update() {
  if (!canWalk || isPlayingDieAni || !config) return;
  engine::GameObject* o = owner.get();
  if (o) o->transform().Translate({0.f, 0.f, config->speed * engine::World::Current()->deltaTime()});
}

}  // namespace holdout
