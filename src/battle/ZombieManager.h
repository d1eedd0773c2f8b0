#pragma once
// ZombieManager: the wave spawner, one component on a first-scene object for the
// whole run (Instance() is nullptr when there is none; cleared at World teardown).
// It keeps the battle's waves (lists of zombie ids), spawns them from a routine that
// steps every 3 seconds of game time, and keeps the live zombies in spawn order,
// which every other battle part walks. The battle controller starts, pauses, resumes
// and clears it; the zombies take themselves out of the live list.
//
// Template settings: none.
#include <string>
#include <vector>

#include "data/ConfigRows.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/time/routine.h"

namespace holdout {

class ZombieRuntime;

class ZombieManager final : public engine::Component {
 public:
  static constexpr int kWaveDelayMilliseconds = 3000;

  static ZombieManager* Instance();
  static void ResetInstance();

  std::vector<engine::Ref<ZombieRuntime>> zombiesArray;
  std::vector<std::vector<int>> waves;
  int waveCount = 0;
  std::vector<std::string> currMonsterAreaStrArray;
  bool haveBoos = false;
  engine::RoutineHandle cor_Loop_Generate_Zombie;

  // The current chapter's waves, and the wave routine started (its first step at once).
  void GenerateZombie();
  // The chapter's waves: wave k (from 0) lists the zombie ids it spawns, in order.
  // The horde (regular and elite zombies of monsterCtrl, each an independent random
  // pick among its type's rows) is split so every wave but the last gets from
  // monsterLease to monsterMost and leaves at least monsterLease for each later wave;
  // the last takes the rest. A boss wave's list starts with a boss.
  static std::vector<std::vector<int>> BuildWaves(const ChapterConfig& chapter);
  void StopCor_Loop_Generate_Zombie();
  // A new routine over the kept waves from wave waveCount; its first step runs at once.
  void StartCor_Loop_Generate_Zombie();
  // Every live zombie off the field (no pay, no animation) and every routine stopped.
  void ClearAllZombie();
  // A killed zombie's body lies for its last seconds; the next battle or the home
  // screen must not find it there (on another map, too).
  void AddCorpse(engine::GameObject* body);
  void ClearCorpses();
  // The live zombies that still exist, in spawn order.
  std::vector<ZombieRuntime*> LiveZombies() const;
  // Whether LiveZombies() would hold any, and how many, without making the list.
  bool AnyLive() const;
  size_t LiveCount() const;
  // Takes a zombie out of the live list (it died or left the field).
  void Remove(const ZombieRuntime* zombie);
  bool IsSpawning() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Loop_Generate_Zombie(std::vector<std::string> area, int delay);
  void Generate_Single_Zombie(int index, int id, const std::vector<std::string>& area);
  void ShowWaveText() const;
  int TotalWave() const;

  std::vector<engine::ObjectRef> corpses_;
};

}  // namespace holdout
