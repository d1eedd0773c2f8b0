// The wave spawner: the split of a chapter's horde into waves (an example and every
// shipped chapter), the 3-second routine with its boss hold, pause and resume, the
// spawn area and facing, the wave text, and clearing the field.
#include <algorithm>
#include <map>
#include <string>

#include "battle/ZombieRuntime.h"
#include "combat_fixture.h"
#include "engine/core/random.h"

namespace {

using holdout::BattleView;
using holdout::ChapterConfig;
using holdout::ConfigManager;
using holdout::ZombieManager;
using holdout::ZombieRuntime;
using holdout::testing::CombatWorld;

using Waves = CombatWorld;

// Position t of the list holds the count for type t + 1, so "4,0,2" gives {4, 0, 2}. On the last
// entry `at` is npos, and `at - start` is then so large that substr stops at the end of the
// string. An empty string gives a single 0, since atoi of "" is 0.
std::vector<int> Counts(const std::string& ctrl) {
  std::vector<int> out;
  size_t start = 0;
  for (;;) {
    const size_t at = ctrl.find(',', start);
    out.push_back(std::atoi(ctrl.substr(start, at - start).c_str()));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// The lookup's result is dereferenced unchecked, so the id must have a row in the config.
int TypeOf(int id) { return ConfigManager::Instance().GetZombieConfigByID(id)->type; }
// Types 1 to 16 are the horde and 17 upwards are bosses. Where a zero-based position in
// monsterCtrl is used instead, the same border reads t < 16.
bool IsBoss(int id) { return TypeOf(id) > 16; }

TEST_F(Waves, TheExampleSplitGivesEveryWaveItsLeastAndTheLastTheRest) {
  ChapterConfig chapter;
  // Four of type 1 and two of type 10, six in all. Three waves of at least 2 use up exactly six,
  // so no wave can take the 3 that monsterMost would allow, whatever the seed.
  chapter.monsterCtrl = "4,0,0,0,0,0,0,0,0,2";
  chapter.bossWave = "0";
  chapter.totalWave = 3;
  chapter.monsterLease = 2;
  chapter.monsterMost = 3;
  std::map<std::vector<size_t>, int> sizesSeen;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    engine::Random::Seed(seed);
    const auto waves = ZombieManager::BuildWaves(chapter);
    ASSERT_EQ(waves.size(), 3u);
    std::map<int, int> types;
    std::vector<size_t> sizes;
    for (const auto& wave : waves) {
      EXPECT_GE(wave.size(), 2u) << "seed " << seed;
      sizes.push_back(wave.size());
      for (int id : wave) ++types[TypeOf(id)];
    }
    // Comparing the whole map catches a zombie lost, one placed twice and one of a type that was
    // not asked for.
    EXPECT_EQ(types, (std::map<int, int>{{1, 4}, {10, 2}})) << "seed " << seed << ": exactly the six, once each";
    ++sizesSeen[sizes];
  }
  // A first wave of 3 would leave 3 for two waves of at least 2: the split lowers it.
  EXPECT_EQ(sizesSeen, (std::map<std::vector<size_t>, int>{{{2, 2, 2}, 200}}));
}

TEST_F(Waves, TheLastWaveTakesEverythingLeftEvenBeyondTheMost) {
  ChapterConfig chapter;
  // A list with one entry: twelve of type 1.
  chapter.monsterCtrl = "12";
  chapter.bossWave = "0";
  chapter.totalWave = 2;
  chapter.monsterLease = 1;
  chapter.monsterMost = 3;
  const auto waves = ZombieManager::BuildWaves(chapter);
  ASSERT_EQ(waves.size(), 2u);
  EXPECT_LE(waves[0].size(), 3u);
  EXPECT_EQ(waves[0].size() + waves[1].size(), 12u);
  // The first wave may take 3 at most, so at least 12 - 3 = 9 are left for the last, three times
  // monsterMost. The limit binds the waves before the last; the last must absorb the remainder, or
  // zombies would go missing.
  EXPECT_GE(waves[1].size(), 9u);
}

TEST_F(Waves, EveryShippedChapterMeetsTheSplitsInvariantAndSplitsExactly) {
  const auto& chapters = ConfigManager::Instance().chapterDic;
  ASSERT_GT(chapters.size(), 0u);
  // A fixed seed makes the same splits come up in each run, so a failure can be repeated.
  engine::Random::Seed(7);
  for (size_t i = 0; i < chapters.size(); ++i) {
    const ChapterConfig& c = *chapters.ValueAt(i);
    SCOPED_TRACE("chapter " + std::to_string(c.id));
    const std::vector<int> counts = Counts(c.monsterCtrl.value_or(""));
    int horde = 0, bosses = 0;
    // Entries of zero or less are skipped, positions 0 to 15 add to the horde and 16 to 19 to the
    // bosses. Anything past the twentieth entry is not counted here.
    for (size_t t = 0; t < counts.size() && t < 20; ++t) {
      if (counts[t] <= 0) continue;
      EXPECT_FALSE(ConfigManager::Instance().GetZombieConfigByType(static_cast<int>(t) + 1).empty())
          << "type " << t + 1 << " has no monster row";
      (t < 16 ? horde : bosses) += counts[t];
    }
    // These three conditions make a split possible at all: with a least of 2 and 5 waves, for
    // instance, a horde of 9 could not fill them. They are asserted before BuildWaves because the
    // checks on its result rest on them.
    ASSERT_GE(c.monsterLease, 1);
    ASSERT_LE(c.monsterLease, c.monsterMost);
    ASSERT_GE(horde, c.monsterLease * c.totalWave) << "the horde covers every wave's least";
    const bool hasBossWave = c.bossWave != "0";
    if (hasBossWave) {
      EXPECT_GT(bosses, 0) << "a boss wave needs a boss";
    }

    const auto waves = ZombieManager::BuildWaves(c);
    ASSERT_EQ(static_cast<int>(waves.size()), c.totalWave);
    int spawned = 0, bossesSpawned = 0;
    for (size_t w = 0; w < waves.size(); ++w) {
      // The least and the most apply to the horde alone, so a boss in the wave is counted apart
      // and does not use up a place.
      int hordeInWave = 0;
      for (size_t p = 0; p < waves[w].size(); ++p) {
        if (IsBoss(waves[w][p])) {
          EXPECT_EQ(p, 0u) << "a boss leads its wave";
          ++bossesSpawned;
        } else {
          ++hordeInWave;
        }
      }
      EXPECT_GE(hordeInWave, c.monsterLease) << "wave " << w + 1;
      // The last wave is exempt from the most, because it takes whatever is left.
      if (w + 1 < waves.size()) {
        EXPECT_LE(hordeInWave, c.monsterMost) << "wave " << w + 1;
      }
      spawned += hordeInWave;
    }
    EXPECT_EQ(spawned, horde) << "every zombie of the horde is in exactly one wave";
    // This holds both ways: a chapter with a boss wave gets a boss, and one without gets none,
    // even if its list names some.
    EXPECT_EQ(bossesSpawned > 0, hasBossWave);
  }
}

TEST_F(Waves, TheFirstWaveComesWithTheStartAndTheNextEveryThreeSeconds) {
  StartPlainChapter(2);
  ZombieManager* zm = ZombieManager::Instance();
  const int total = gm->currChapterConfig->totalWave;
  // With three waves or more, the second is not the last, so the count of 2 checked below cannot
  // be the cap at the total.
  ASSERT_GE(total, 3);
  EXPECT_EQ(zm->waveCount, 1);
  EXPECT_EQ(zm->LiveZombies().size(), zm->waves[0].size());
  EXPECT_EQ(BattleView::Instance()->txt_Wave->text(), "Wave 1/" + std::to_string(total));
  // Spawned in the chapter's rectangle, on the floor, turned to face the post.
  std::vector<float> a;
  // The four numbers are x, z, x, z. The world x is the configured one negated, which swaps the
  // order of the bounds: 2 and 8 become -2 and -8, hence the min and max below. z is taken as it
  // stands.
  for (const std::string& v : zm->currMonsterAreaStrArray) a.push_back(std::stof(v));
  ASSERT_EQ(a.size(), 4u);
  for (ZombieRuntime* z : zm->LiveZombies()) {
    const engine::vec3 p = z->transform().position();
    EXPECT_GE(p.x, std::min(-a[0], -a[2]));
    EXPECT_LE(p.x, std::max(-a[0], -a[2]));
    EXPECT_GE(p.z, a[1]);
    EXPECT_LE(p.z, a[3]);
    EXPECT_FLOAT_EQ(p.y, 0.f);
    EXPECT_FLOAT_EQ(z->transform().localEulerAngles.y, gm->cameraParentRot_Y + 180.f);
    // Checks the facing itself and not just the angle: a dot product below -0.99 means the two
    // directions are within about 8 degrees of opposite.
    EXPECT_LT(glm::dot(z->transform().forward(), gm->cameraParent->transform().forward()), -0.99f);
  }

  // 2.9 and then 3.1 seconds bracket the 3-second interval from both sides.
  StepSeconds(2.9);
  EXPECT_EQ(zm->waveCount, 1);
  StepSeconds(0.2);
  EXPECT_EQ(zm->waveCount, 2);
  EXPECT_EQ(zm->LiveZombies().size(), zm->waves[0].size() + zm->waves[1].size());

  // Far more time than the remaining waves need, so a routine that ran on past the last one would
  // show in the count.
  StepSeconds(3.0 * total);
  EXPECT_EQ(zm->waveCount, total) << "never beyond the total";
  EXPECT_EQ(BattleView::Instance()->txt_Wave->text(), "Wave " + std::to_string(total) + "/" + std::to_string(total));
}

TEST_F(Waves, PausingBetweenWavesAndResumingLaterSpawnsTheNextAtOnce) {
  StartPlainChapter(2);
  ZombieManager* zm = ZombieManager::Instance();
  StepSeconds(1.0);
  // Paused with 2 of the 3 seconds still to go; resuming does not wait them out.
  gm->PauseGame();
  StepSeconds(10.0);
  EXPECT_EQ(zm->waveCount, 1) << "no wave while paused";
  gm->GameContinue();
  // No step lies between GameContinue and this check, so the wave has to spawn within the call.
  // The interval then starts afresh from here.
  EXPECT_EQ(zm->waveCount, 2) << "the next wave at the moment of resuming";
  StepSeconds(2.9);
  EXPECT_EQ(zm->waveCount, 2);
  StepSeconds(0.2);
  EXPECT_EQ(zm->waveCount, 3) << "then every 3 seconds";
}

TEST_F(Waves, ABossWaveSpawnsOnlyItsBossAndHoldsTheNextUntilTheFieldIsClear) {
  QuietBattle();
  // totalWave is changed on a copy, so that other holders of the original config keep their value.
  gm->currChapterConfig = std::make_shared<ChapterConfig>(*gm->currChapterConfig);
  gm->currChapterConfig->totalWave = 3;
  zm->waves = {{kWorker, kWorker}, {kBoss, kWorker, kWorker}, {kWorker}};
  zm->waveCount = 0;
  zm->StartCor_Loop_Generate_Zombie();
  // The first wave spawns inside the start call, before any step.
  EXPECT_EQ(zm->LiveZombies().size(), 2u);
  StepSeconds(3.05);
  // Two workers from wave 1 plus the boss. The two workers listed behind the boss in wave 2 do not
  // appear.
  ASSERT_EQ(zm->LiveZombies().size(), 3u) << "the boss alone";
  EXPECT_EQ(zm->LiveZombies().back()->config->id, kBoss);
  EXPECT_EQ(zm->waveCount, 2);
  EXPECT_TRUE(zm->haveBoos);
  // Three full intervals pass, so a missing hold would have brought wave 3.
  StepSeconds(9.0);
  EXPECT_EQ(zm->LiveZombies().size(), 3u) << "wave 3 is held";
  EXPECT_EQ(zm->waveCount, 2);

  // The field cleared: the held wave comes at the next step.
  for (ZombieRuntime* z : zm->LiveZombies()) z->AddHP(-100000, false);
  // The flag falls with the kills themselves, without a step in between.
  EXPECT_FALSE(zm->haveBoos);
  StepSeconds(3.0);
  EXPECT_EQ(zm->waveCount, 3);
  EXPECT_EQ(zm->LiveZombies().size(), 1u);
}

TEST_F(Waves, ClearingTheFieldDuringABossWaveLeavesNoHoldForTheNextBattle) {
  QuietBattle();
  zm->waves = {{kBoss, kWorker}};
  zm->waveCount = 0;
  zm->StartCor_Loop_Generate_Zombie();
  // Makes sure the hold is really on before leaving; otherwise the checks after it would prove
  // nothing.
  ASSERT_TRUE(zm->haveBoos);
  gm->BackToHomeView();
  EXPECT_FALSE(zm->haveBoos);
  EXPECT_TRUE(zm->LiveZombies().empty());
  StartPlainChapter(2);
  EXPECT_EQ(zm->waveCount, 1);
  EXPECT_EQ(zm->LiveZombies().size(), zm->waves[0].size());
}

// A killed zombie lies for a few seconds; leaving for home or starting the next battle
// (on another map, too) takes its body off the field with the live ones.
TEST_F(Waves, AKilledZombiesBodyGoesWithTheFieldWhenTheBattleIsLeft) {
  struct Case {
    const char* name;
    void (*leave)(holdout::GameManager&);
  };
  const Case cases[] = {
      {"home", [](holdout::GameManager& g) { g.BackToHomeView(); }},
      {"the next chapter", [](holdout::GameManager& g) { g.LoadChapterConfig(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietBattle();
    zm->waves = {{kWorker}, {kWorker}};
    ZombieRuntime* z = Spawn(kWorker, {0.f, 0.f, 20.f});
    // The reference is taken while the zombie lives. It tests true as long as the object exists,
    // which is how the body's removal is seen later without touching a destroyed object.
    const engine::ObjectRef body = z->owner;
    z->DestroyZombie(false);
    Step();
    ASSERT_TRUE(body) << "the body lies after the kill";
    c.leave(*gm);
    // The removal is checked after a step, which gives a deferred destruction time to happen.
    Step();
    EXPECT_FALSE(body) << "the body outlived the battle";
  }
}

}  // namespace
