// Every chapter's spawn area keeps its zombies within the player's aim until they are
// close to the defended line: a zombie walking from either side edge of the area can
// be put under the front sight, its whole body and a margin, until its trigger is
// kLastStretch units from the line (the line is barely four units ahead of the camera,
// so aimable all the way would need one narrow lane for every horde). Measured through
// the engine on each map's own camera, with the view turned as far as the sight's box
// allows and the sight at the matching edge.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "battle/ZombieRuntime.h"
#include "battle_fixture.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"

namespace {

constexpr float kLastStretch = 5.f;

using engine::vec2;
using engine::vec3;
using holdout::BattleView;
using holdout::ConfigManager;
using holdout::ZombieConfig;
using holdout::ZombieManager;

// Clear of the sight's reach on the outer side of a zombie's colliders, in world units.
constexpr float kMargin = 0.1f;

std::vector<float> Numbers(const std::string& text) {
  std::vector<float> out;
  std::stringstream in(text);
  for (std::string cell; std::getline(in, cell, ',');) out.push_back(std::stof(cell));
  return out;
}

struct Box {
  vec3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
  void Add(const engine::WorldShape& s) {
    lo = glm::min(lo, s.boundsMin);
    hi = glm::max(hi, s.boundsMax);
  }
};

class SpawnReach : public holdout::testing::BattleWorld, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  engine::WorldOptions Options() override {
    auto o = BattleWorld::Options();
    o.screenSize = GetParam();
    return o;
  }

  vec2 SightAt() { return engine::ui::ScreenCenter(BattleView::Instance()->img_FrontSight->gameObject()); }
  vec2 SightLocal() { return BattleView::Instance()->img_FrontSight->gameObject()->rectTransform()->anchoredPosition; }
  // The sight at the side's edge of its box (the view turned with it) and at height y.
  void SightTo(float side, float y) {
    const vec2 at = SightLocal();
    gm->MoveSight(side * 1000.f, y - at.y);
  }

  // How far a world point lies outside the sight's reach on the side, in pixels: 0 when
  // the sight at that edge, raised or lowered to the point's height on screen, is at
  // least as far out. A point above or below anything the sight reaches (a tall boss's
  // head at the line) is taken at the sight's nearest height: the body under it is
  // what the player shoots.
  float PixelsOutOfReach(const vec3& p, float side) {
    const engine::Camera* cam = gm->mainCamera.get();
    // The sight's height over the point's rises with the sight, as the view tilts up
    // and the point sinks on screen.
    auto above = [&](float y) {
      SightTo(side, y);
      return SightAt().y - cam->WorldToScreenPoint(p).y;
    };
    // The box's bottom and top, found by pushing the sight against them.
    gm->MoveSight(0.f, -1e4f);
    float lo = SightLocal().y;
    gm->MoveSight(0.f, 1e4f);
    float hi = SightLocal().y;
    if (above(lo) > 0.f) {
      hi = lo;
    } else if (above(hi) < 0.f) {
      lo = hi;
    } else {
      for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        (above(mid) < 0.f ? lo : hi) = mid;
      }
    }
    SightTo(side, lo);
    const vec3 screen = cam->WorldToScreenPoint(p);
    if (screen.z <= 0.f) return std::numeric_limits<float>::infinity();
    return std::max(0.f, side * (screen.x - SightAt().x));
  }

  // The outer corners of each of the zombie's colliders on the side, widened by the
  // margin: the body and the head, which the walk carries ahead of the body and above it.
  static std::vector<vec3> OuterCorners(engine::GameObject* zombie, float side) {
    std::vector<vec3> out;
    for (engine::Collider* c : zombie->GetComponentsInChildren<engine::Collider>()) {
      if (c->isTrigger) continue;
      const engine::WorldShape s = c->worldShape();
      const float x = (side > 0 ? s.boundsMax.x : s.boundsMin.x) + side * kMargin;
      for (float y : {s.boundsMin.y, s.boundsMax.y})
        for (float z : {s.boundsMin.z, s.boundsMax.z}) out.push_back({x, y, z});
    }
    return out;
  }
  static Box TriggerBox(engine::GameObject* zombie) {
    Box b;
    for (engine::Collider* c : zombie->GetComponentsInChildren<engine::Collider>())
      if (c->isTrigger) b.Add(c->worldShape());
    return b;
  }

  // Worst pixels out of reach for a zombie of the row walking straight from (x, far z)
  // until its trigger is kLastStretch from the line, looked at from spawn, halfway and
  // at that point.
  float WorstOnTheWalk(const ZombieConfig& row, float x, float spawnZ) {
    engine::GameObject* line = world().Find("CrossLine");
    EXPECT_NE(line, nullptr);
    if (!line) return std::numeric_limits<float>::infinity();
    Box lineBox;
    lineBox.Add(line->GetComponent<engine::Collider>()->worldShape());

    engine::GameObject* z = engine::Instantiate("Zombies/" + row.modelName, nullptr);
    EXPECT_NE(z, nullptr) << row.modelName;
    if (!z) return std::numeric_limits<float>::infinity();
    z->transform().localPosition = {x, 0.f, spawnZ};
    z->transform().localEulerAngles = walkerEuler;
    z->transform().localScale *= row.scale;
    // Posed as it walks: the head leans out ahead of the body.
    engine::Animator* animator = z->GetComponent<engine::Animator>();
    EXPECT_NE(animator, nullptr) << row.modelName;
    if (animator) animator->Play("Move", 0.f);
    const vec3 forward = z->transform().forward();
    EXPECT_LT(forward.z, -0.99f) << "the check walks zombies toward -z";
    // Along z from the spawn point to where the trigger's front is kLastStretch short of
    // the line's far face.
    const float stopZ = spawnZ - (TriggerBox(z).lo.z - lineBox.hi.z) + kLastStretch;
    float worst = 0.f;
    for (float t : {0.f, 0.5f, 1.f}) {
      Step(10);  // a different moment of the stride at each point
      z->transform().localPosition = {x, 0.f, spawnZ + (stopZ - spawnZ) * t};
      const float side = x >= 0.f ? 1.f : -1.f;
      const std::vector<vec3> corners = OuterCorners(z, side);
      EXPECT_GE(corners.size(), 8u) << row.modelName << " has a body and a head to aim at";
      for (const vec3& p : corners) worst = std::max(worst, PixelsOutOfReach(p, side));
    }
    world().DestroyImmediate(z);
    return worst;
  }

  vec3 walkerEuler{0.f};
};

TEST_P(SpawnReach, EveryChapterKeepsItsZombiesAimableUntilCloseToTheLine) {
  const ConfigManager& config = ConfigManager::Instance();
  // Chapters by map: each map is loaded once, through a battle on its first chapter.
  std::map<std::string, std::vector<int>> byMap;
  for (const auto& [id, chapter] : config.chapterDic) byMap[chapter->scene.value_or("")].push_back(id);
  ASSERT_FALSE(byMap.empty());

  for (const auto& [scene, chapters] : byMap) {
    SCOPED_TRACE(scene);
    StartPlainChapter(chapters.front());
    ZombieManager* zm = ZombieManager::Instance();
    ASSERT_FALSE(zm->LiveZombies().empty());
    // Zombies stand as the spawner turns them; the check walks its own the same way.
    walkerEuler = zm->LiveZombies().front()->transform().localEulerAngles;
    zm->ClearAllZombie();

    // (row, edge x, spawn z) already measured on this map.
    std::map<std::tuple<int, float, float>, float> measured;
    for (int id : chapters) {
      const holdout::ChapterConfig& c = **config.chapterDic.Find(id);
      const std::vector<float> a = Numbers(c.monsterArea.value_or(""));
      ASSERT_EQ(a.size(), 4u) << "chapter " << id;
      std::set<int> types;
      const std::vector<float> counts = Numbers(c.monsterCtrl.value_or(""));
      for (size_t i = 0; i < counts.size() && i < 20; ++i)
        if (counts[i] > 0) types.insert(static_cast<int>(i) + 1);
      EXPECT_FALSE(types.empty()) << "chapter " << id << " sends no zombie";
      float worst = 0.f;
      std::string who;
      for (int type : types)
        for (const auto& row : config.GetZombieConfigByType(type))
          for (float x : {-a[0], -a[2]}) {
            auto key = std::make_tuple(row->id, x, a[3]);
            auto it = measured.find(key);
            if (it == measured.end()) it = measured.emplace(key, WorstOnTheWalk(*row, x, a[3])).first;
            if (it->second > worst) {
              worst = it->second;
              who = row->modelName + " x" + std::to_string(row->scale) + " from x " + std::to_string(x);
            }
          }
      EXPECT_EQ(worst, 0.f) << "chapter " << id << " (area " << c.monsterArea.value_or("") << "): " << who << " is "
                            << worst << " px out of the sight's reach";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SpawnReach, ::testing::Values(glm::ivec2{640, 1136}, glm::ivec2{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
