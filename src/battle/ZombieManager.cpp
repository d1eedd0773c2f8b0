/*
 * Turns the current chapter's row into lists of zombie ids, one per wave, and spawns them from a
 * coroutine that waits between waves. GenerateZombie builds the lists and starts the routine,
 * which begins at waveCount; spawning a wave's first zombie moves waveCount on, so a restarted
 * routine resumes at the next wave. While haveBoos is set the routine keeps waiting without
 * spawning. zombiesArray holds weak handles, so the live queries skip zombies that are already
 * gone.
 */
#include "battle/ZombieManager.h"

#include <algorithm>
#include <cstdlib>

#include "battle/GameManager.h"
#include "battle/IBattleScreens.h"
#include "battle/ZombieRuntime.h"
#include "data/ConfigManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/resources.h"

namespace holdout {
namespace {

engine::Ref<ZombieManager>& Slot() {
  static engine::Ref<ZombieManager> ins;
  return ins;
}

// Keeps empty pieces, so "4,,7" gives "4", "" and "7" and later positions do not shift. The result
// has at least one piece.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// The area's number at position i; 0 when it is missing or not a number (the
// tables' checker reports such a chapter).
float AreaValue(const std::vector<std::string>& area, size_t i) {
  if (i >= area.size()) return 0.f;
  const char* begin = area[i].c_str();
  char* end = nullptr;
  const float v = std::strtof(begin, &end);
  // strtof leaves end at begin when it reads no number at all; a number with text after it still
  // counts.
  return end == begin ? 0.f : v;
}

}  // namespace

ZombieManager* ZombieManager::Instance() { return Slot().get(); }

void ZombieManager::ResetInstance() { Slot() = {}; }

void ZombieManager::Awake() { Slot() = engine::Ref<ZombieManager>(this); }

void ZombieManager::OnDestroy() {
  // Clears the slot only if it still points here, so a manager that woke later keeps its place.
  if (Slot().get() == this) Slot() = {};
}

int ZombieManager::TotalWave() const {
  const GameManager* gm = GameManager::Instance();
  return gm && gm->currChapterConfig ? gm->currChapterConfig->totalWave : 0;
}

void ZombieManager::ShowWaveText() const {
  IBattleScreens* screens = IBattleScreens::Current();
  if (!screens) return;
  if (engine::ui::Text* t = screens->BattleHud().txt_Wave.get())
    t->SetText("Wave " + std::to_string(waveCount) + "/" + std::to_string(TotalWave()));
}

std::vector<std::vector<int>> ZombieManager::BuildWaves(const ChapterConfig& chapter) {
  const ConfigManager& config = ConfigManager::Instance();
  std::vector<std::shared_ptr<ZombieConfig>> horde;
  std::vector<std::shared_ptr<ZombieConfig>> bosses;
  // Position i holds how many monsters of type i + 1 to draw: "3,0,2" asks for three of type 1 and
  // two of type 3. Each draw picks a random row of its type, repeats allowed.
  const std::vector<std::string> ctrl = Split(chapter.monsterCtrl.value_or(""), ',');
  for (size_t i = 0; i < ctrl.size() && i < 20; ++i) {
    const int n = std::atoi(ctrl[i].c_str());
    if (n <= 0) continue;
    const auto rows = config.GetZombieConfigByType(static_cast<int>(i) + 1);
    if (rows.empty()) {
      engine::Log::Error("No monster row of type " + std::to_string(i + 1) + " for chapter " +
                         std::to_string(chapter.id));
      continue;
    }
    auto& pool = i < 16 ? horde : bosses;
    for (int k = 0; k < n; ++k)
      pool.push_back(rows[static_cast<size_t>(Util::GetRandomInt(0, static_cast<int>(rows.size()) - 1))]);
  }
  // Only the front entry is compared with the wave number, so the boss waves must be listed in
  // rising order.
  std::vector<float> bossWaves;
  for (const std::string& piece : Split(chapter.bossWave, ','))
    bossWaves.push_back(std::strtof(piece.c_str(), nullptr));

  std::vector<std::vector<int>> out;
  const int total = chapter.totalWave;
  const int least = chapter.monsterLease;
  const int most = chapter.monsterMost;
  int c = static_cast<int>(horde.size());
  for (int w = 0; w < total; ++w) {
    // c is the horde still unassigned. A wave draws between least and most, then shrinks until the
    // waves after it can average least. With 8 left, 3 waves to fill, least 2 and a draw of 5, (8
    // - 5) / 2 is 1, so b drops to 4.
    int b = c < least ? c : Util::GetRandomInt(least, std::min(c, most));
    if (w != total - 1) {
      const int after = total - w - 1;
      while (c > 0 && b > 0 && (c - b) / after < least) --b;
    } else {
      // The last wave takes all that is left, even above most.
      b = c;
    }
    std::vector<int> wave;
    // The boss goes in before the horde, so it has index 0 in its wave. It stays in bosses and can
    // be drawn again, while horde members are used up.
    if (!bossWaves.empty() && bossWaves.front() == static_cast<float>(w + 1)) {
      bossWaves.erase(bossWaves.begin());
      if (!bosses.empty())
        wave.push_back(bosses[static_cast<size_t>(Util::GetRandomInt(0, static_cast<int>(bosses.size()) - 1))]->id);
      else
        engine::Log::Error("Chapter " + std::to_string(chapter.id) + " has a boss wave " + std::to_string(w + 1) +
                           " but no boss in its monsters");
    }
    for (int k = 0; k < b && !horde.empty(); ++k) {
      const size_t at = static_cast<size_t>(Util::GetRandomInt(0, static_cast<int>(horde.size()) - 1));
      wave.push_back(horde[at]->id);
      horde.erase(horde.begin() + static_cast<std::ptrdiff_t>(at));
    }
    c = std::max(c - b, 0);
    out.push_back(std::move(wave));
  }
  return out;
}

void ZombieManager::GenerateZombie() {
  const GameManager* gm = GameManager::Instance();
  if (!gm || !gm->currChapterConfig) return;
  const ChapterConfig& chapter = *gm->currChapterConfig;
  // Reset before the routine starts, because the routine reads its first wave from waveCount.
  waveCount = 0;
  ShowWaveText();
  waves = BuildWaves(chapter);
  currMonsterAreaStrArray = Split(chapter.monsterArea.value_or(""), ',');
  StopCor_Loop_Generate_Zombie();
  cor_Loop_Generate_Zombie = StartCoroutine(Loop_Generate_Zombie(currMonsterAreaStrArray, kWaveDelayMilliseconds));
}

// Takes area by value so the coroutine's frame owns it across waits. The loop has no end of its
// own: past the last wave it goes on waiting until it is stopped.
engine::Routine ZombieManager::Loop_Generate_Zombie(std::vector<std::string> area, int delay) {
  int i = waveCount;
  for (;;) {
    if (i >= 0 && i < static_cast<int>(waves.size())) {
      const std::vector<int> wave = waves[static_cast<size_t>(i)];
      for (size_t p = 0; p < wave.size(); ++p) {
        const int id = wave[p];
        auto row = ConfigManager::Instance().GetZombieConfigByID(id);
        // Types 1 to 16 are the horde, the same split BuildWaves makes.
        const bool boss = row && (row->type < 1 || row->type > 16);
        if (boss && !haveBoos) {
          haveBoos = true;
          Generate_Single_Zombie(static_cast<int>(p), id, area);
          ++i;
        }
        if (!haveBoos) Generate_Single_Zombie(static_cast<int>(p), id, area);
      }
    }
    // Cancels the step below while a boss is out. A boss at i = 4 raises i to 5 in the loop above,
    // and this pair leaves it at 5 on each pass until haveBoos is cleared; wave index 5 then
    // spawns.
    if (haveBoos) --i;
    ++i;
    co_await engine::WaitForSeconds{delay / 1000.0};
  }
}

void ZombieManager::Generate_Single_Zombie(int index, int id, const std::vector<std::string>& area) {
  auto row = ConfigManager::Instance().GetZombieConfigByID(id);
  if (!row) {
    engine::Log::Error("No monster row for zombie id " + std::to_string(id));
    return;
  }
  // The area is two corners, x then z, with x mirrored: "4,20,-4,30" gives x from -4 to 4 and z
  // from 20 to 30.
  const float x = Util::GetRandomFloat(-AreaValue(area, 0), -AreaValue(area, 2));
  const float z = Util::GetRandomFloat(AreaValue(area, 1), AreaValue(area, 3));
  engine::GameObject* zombie = engine::Instantiate("Zombies/" + row->modelName, nullptr);
  if (!zombie) {
    engine::Log::Error("The zombie template Zombies/" + row->modelName + " could not be built");
    return;
  }
  const GameManager* gm = GameManager::Instance();
  zombie->transform().localPosition = {x, 0.f, z};
  // Half a turn is added to cameraParentRot_Y, so 30 becomes 210.
  zombie->transform().localEulerAngles = {0.f, (gm ? gm->cameraParentRot_Y : 0.f) + 180.f, 0.f};
  auto* runtime = zombie->AddComponent<ZombieRuntime>();
  runtime->Init(zombie, row);
  zombiesArray.push_back(engine::Ref<ZombieRuntime>(runtime));
  // Index 0 stands for the whole wave, so the count rises once per wave. The new value is also the
  // index of the next wave, where a restart picks up.
  if (index == 0) {
    waveCount = std::clamp(waveCount + 1, 0, TotalWave());
    ShowWaveText();
  }
}

void ZombieManager::StopCor_Loop_Generate_Zombie() {
  if (cor_Loop_Generate_Zombie) StopCoroutine(cor_Loop_Generate_Zombie);
  // An empty handle makes a second stop harmless and IsSpawning false.
  cor_Loop_Generate_Zombie = {};
}

void ZombieManager::StartCor_Loop_Generate_Zombie() {
  // Never two routines: a resume while one runs restarts it from the next wave.
  StopCor_Loop_Generate_Zombie();
  cor_Loop_Generate_Zombie = StartCoroutine(Loop_Generate_Zombie(currMonsterAreaStrArray, kWaveDelayMilliseconds));
}

void ZombieManager::ClearAllZombie() {
  // Walks a copy, newest first, so a zombie taken out through Remove meanwhile does not disturb
  // the loop.
  const std::vector<ZombieRuntime*> live = LiveZombies();
  for (auto it = live.rbegin(); it != live.rend(); ++it) (*it)->DestroyZombieByCrossLine(false);
  zombiesArray.clear();
  haveBoos = false;
  // Stops every routine of this component, so the spawn handle is emptied by hand afterwards.
  StopAllCoroutines();
  cor_Loop_Generate_Zombie = {};
}

void ZombieManager::AddCorpse(engine::GameObject* body) {
  // Drops bodies that are already gone, so the list does not keep growing.
  std::erase_if(corpses_, [](const engine::ObjectRef& c) { return !c; });
  corpses_.emplace_back(body);
}

void ZombieManager::ClearCorpses() {
  for (const engine::ObjectRef& c : corpses_)
    if (engine::GameObject* body = c.get()) engine::World::Current()->DestroyImmediate(body);
  corpses_.clear();
}

// In spawn order. The pointers are raw and hold only until their zombies are destroyed, so don't
// keep them.
std::vector<ZombieRuntime*> ZombieManager::LiveZombies() const {
  std::vector<ZombieRuntime*> out;
  for (const auto& z : zombiesArray)
    if (ZombieRuntime* r = z.get()) out.push_back(r);
  return out;
}

bool ZombieManager::AnyLive() const {
  for (const auto& z : zombiesArray)
    if (z.get()) return true;
  return false;
}

size_t ZombieManager::LiveCount() const {
  size_t n = 0;
  for (const auto& z : zombiesArray)
    if (z.get()) ++n;
  return n;
}

void ZombieManager::Remove(const ZombieRuntime* zombie) {
  // Also sweeps out handles whose zombies are gone.
  std::erase_if(zombiesArray, [zombie](const engine::Ref<ZombieRuntime>& z) { return !z || z.get() == zombie; });
}

bool ZombieManager::IsSpawning() const {
  // Stays true during the wait between waves, too.
  return cor_Loop_Generate_Zombie && engine::World::Current()->routines().IsRunning(cor_Loop_Generate_Zombie);
}

}  // namespace holdout
