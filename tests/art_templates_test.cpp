// The 3D templates the battle instantiates, checked headless against what the game
// code looks up in them: the maps' camera rig, warning, floor and line, and that the
// battle camera sees every spawn area; the player rig's arms, states and one gun per
// table model; each zombie's head, trigger and states; every effect and pickup.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/frame_data.h"
#include "engine/render/gles/primitive_meshes.h"
#include "engine/render/mesh_detail.h"
#include "engine/resources/instantiate.h"
#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/lod_group.h"
#include "engine/scene3d/renderables.h"
#include "test_world.h"
#include "tools/preview/placement.h"

namespace holdout {
namespace {

using engine::GameObject;
using engine::vec3;
namespace preview = holdout::preview;

nlohmann::json Table(const std::string& name) {
  std::ifstream in(testing::AssetRoot() / "Config" / (name + ".json"));
  std::stringstream s;
  s << in.rdbuf();
  return nlohmann::json::parse(s.str());
}

std::vector<float> Numbers(const std::string& text) {
  // The tables write some vectors with full-width commas.
  const std::string wide = "\xEF\xBC\x8C";
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, wide.size(), wide) == 0) {
      plain += ',';
      i += wide.size();
    } else {
      plain += text[i++];
    }
  }
  std::vector<float> out;
  std::stringstream in(plain);
  for (std::string cell; std::getline(in, cell, ',');) out.push_back(std::stof(cell));
  return out;
}

struct ChapterMap {
  std::string scene;
  std::vector<float> area;           // MosterArea: x1, z1, x2, z2
  std::vector<float> lightRotation;  // LightRotation
};

// One entry per map, with every distinct spawn area and light the chapters give it.
std::map<std::string, std::vector<ChapterMap>> ChapterMaps() {
  std::map<std::string, std::vector<ChapterMap>> out;
  std::set<std::string> seen;
  for (const auto& row : Table("chapter")) {
    ChapterMap c{row["Scene"], Numbers(row["MosterArea"]), Numbers(row["LightRotation"])};
    const std::string key =
        c.scene + "|" + row["MosterArea"].get<std::string>() + "|" + row["LightRotation"].get<std::string>();
    if (seen.insert(key).second) out[c.scene].push_back(c);
  }
  return out;
}

std::set<std::string> ZombieModels() {
  std::set<std::string> names;
  for (const auto& row : Table("monster")) names.insert(row["ModelName"].get<std::string>());
  return names;
}

struct GunModel {
  std::string model;
  int type;
  vec3 muzzle;
};

std::vector<GunModel> GunModels() {
  std::vector<GunModel> out;
  std::set<std::string> seen;
  for (const auto& row : Table("gunconfig")) {
    const std::string model = row["Model"];
    if (!seen.insert(model).second) continue;
    const std::vector<float> m = Numbers(row["MuzzleFlash_LocalPos"]);
    out.push_back({model, row["Type"], vec3(m.at(0), m.at(1), m.at(2))});
  }
  return out;
}

class ArtTemplates : public testing::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    mark_ = engine::Log::CaptureSize();
  }
  // Instantiates a template; the copy must build without a single complaint.
  GameObject* Make(const std::string& path) {
    const size_t before = engine::Log::CaptureSize();
    GameObject* o = engine::Instantiate(path);
    EXPECT_NE(o, nullptr) << path;
    for (const std::string& line : engine::Log::CapturedSince(before)) ADD_FAILURE() << path << ": " << line;
    return o;
  }
  // Sprites with some colour left and live particles, as the renderer would get them.
  static int VisibleSprites(engine::World& world) {
    engine::FrameData f;
    engine::CollectScene(world, f);
    int n = 0;
    for (const auto& s : f.sprites) n += s.color.w > 0.02f && s.size.x > 1e-3f;
    return n;
  }
  GameObject* Viewer(vec3 at, vec3 euler) {
    GameObject* cam = world().CreateObject("TestCamera");
    cam->transform().localPosition = at;
    cam->transform().localEulerAngles = euler;
    auto* c = cam->AddComponent<engine::Camera>();
    c->tagMain = true;
    return cam;
  }
  size_t mark_ = 0;
};

// --- maps ------------------------------------------------------------------------------

TEST_F(ArtTemplates, EveryChapterMapCarriesTheRigTheBattleControllerLooksUp) {
  for (const auto& [scene, chapters] : ChapterMaps()) {
    SCOPED_TRACE(scene);
    GameObject* map = Make("Prefabs/Maps/" + scene);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name(), scene + "(Clone)");
    preview::MapRig rig;
    std::string why;
    ASSERT_TRUE(preview::FindMapRig(map, &rig, &why)) << why;
    // The pivot's local placement is taken as a world placement (the player rig is a
    // root object put at the same numbers), so nothing above it may move it.
    for (GameObject* o = rig.pivot.get()->parent(); o; o = o->parent()) {
      EXPECT_EQ(o->transform().localPosition, vec3(0.f)) << o->path();
      EXPECT_EQ(o->transform().localEulerAngles, vec3(0.f)) << o->path();
      EXPECT_EQ(o->transform().localScale, vec3(1.f)) << o->path();
    }
    EXPECT_TRUE(rig.camera()->tagMain);
    EXPECT_NE(map->GetComponentInChildren<engine::RenderSettingsComponent>(true), nullptr);
    // The light is turned as every chapter on this map says.
    auto* light = map->GetComponentInChildren<engine::Light>(true);
    ASSERT_NE(light, nullptr);
    for (const ChapterMap& c : chapters) {
      ASSERT_EQ(c.lightRotation.size(), 3u);
      EXPECT_EQ(light->transform().localEulerAngles, vec3(c.lightRotation[0], c.lightRotation[1], c.lightRotation[2]));
    }
    // Only the floor and the line may catch the fire ray: a collider on scenery would
    // make the gun fire at it by itself.
    std::map<std::string, int> named;
    for (auto* c : map->GetComponentsInChildren<engine::Collider>(true)) {
      ++named[c->gameObject()->name()];
      EXPECT_TRUE(c->gameObject()->name() == "Floor" || c->gameObject()->name() == "CrossLine")
          << c->gameObject()->path();
      EXPECT_FALSE(c->isTrigger) << c->gameObject()->path() << ": the zombies carry the trigger";
    }
    EXPECT_EQ(named["Floor"], 1);
    EXPECT_EQ(named["CrossLine"], 1);
    world().DestroyImmediate(map);
  }
}

TEST_F(ArtTemplates, TheBattleCameraSeesEverySpawnAreaAndItsRaysFindTheFloor) {
  const float margin = 0.5f;  // half a zombie's width
  for (const auto& [scene, chapters] : ChapterMaps()) {
    SCOPED_TRACE(scene);
    GameObject* map = Make("Prefabs/Maps/" + scene);
    preview::MapRig rig;
    ASSERT_TRUE(preview::FindMapRig(map, &rig, nullptr));
    preview::PlaceBattle(rig, nullptr);
    Step();
    engine::Camera* cam = rig.camera();
    ASSERT_EQ(engine::Camera::Main(), cam);
    const glm::vec2 screen = cam->screenSize();
    for (const ChapterMap& c : chapters) {
      ASSERT_EQ(c.area.size(), 4u);
      // Spawns take x between -A0 and -A2 and z between A1 and A3.
      for (float x : {-c.area[0], -c.area[2]})
        for (float z : {c.area[1], c.area[3]})
          for (float y : {0.f, 1.9f})
            for (float dx : {-margin, margin}) {
              const vec3 p(x + dx, y, z);
              const vec3 s = cam->WorldToScreenPoint(p);
              EXPECT_GT(s.z, 0.f);
              EXPECT_TRUE(s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y)
                  << "spawn corner (" << p.x << ", " << p.y << ", " << p.z << ") lands at " << s.x << ", " << s.y;
            }
    }
    // Wherever the front sight points below the horizon (its box is 400 x 500 layout
    // units around the centre), thrown items find the floor.
    auto& physics = engine::Physics::Get(world());
    const float k = screen.y / 1136.f;
    int floorRays = 0;
    for (float sx = -200; sx <= 200; sx += 100)
      for (float sy = -250; sy <= 0; sy += 125) {
        const engine::Ray ray = cam->ScreenPointToRay(screen * 0.5f + glm::vec2(sx, sy) * k);
        bool floorHit = false;
        for (const auto& hit : physics.RaycastAll(ray, 500.f))
          if (hit.collider && hit.collider->gameObject()->name() == "Floor") {
            floorHit = true;
            EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
          }
        EXPECT_TRUE(floorHit) << "sight at " << sx << ", " << sy;
        floorRays += floorHit;
      }
    EXPECT_GT(floorRays, 0);
    world().DestroyImmediate(map);
    Step();
  }
}

TEST_F(ArtTemplates, ZombiesWalkingFromTheSpawnAreaMeetTheLineBeforeThePlayer) {
  for (const auto& [scene, chapters] : ChapterMaps()) {
    SCOPED_TRACE(scene);
    GameObject* map = Make("Prefabs/Maps/" + scene);
    preview::MapRig rig;
    ASSERT_TRUE(preview::FindMapRig(map, &rig, nullptr));
    GameObject* line = map->FindInDescendants("CrossLine");
    ASSERT_NE(line, nullptr);
    const auto* lineShape = line->GetComponent<engine::Collider>();
    ASSERT_NE(lineShape, nullptr);
    const ChapterMap& c = chapters.front();
    for (const auto& name : ZombieModels())
      for (float x : {-c.area[0], -c.area[2]}) {
        SCOPED_TRACE(name);
        GameObject* z = Make("Zombies/" + name);
        ASSERT_NE(z, nullptr);
        z->transform().SetPosition(vec3(x, 0.f, c.area[3]));
        z->transform().localEulerAngles = {0.f, rig.battleYaw + 180.f, 0.f};
        const auto* trigger = z->FindInDescendants("Trigger")->GetComponent<engine::Collider>();
        bool met = false;
        // The zombie's own forward, as the walk moves it, until it is level with the player.
        while (!met && z->transform().position().z > rig.battlePosition.z) {
          z->transform().Translate(vec3(0.f, 0.f, 0.1f));
          met = engine::Physics::Overlap(trigger->worldShape(), lineShape->worldShape());
        }
        EXPECT_TRUE(met) << "a zombie from x " << x << " walks past the line";
        EXPECT_GT(z->transform().position().z, rig.battlePosition.z + 2.f) << "the line is too close to the camera";
        world().DestroyImmediate(z);
      }
    world().DestroyImmediate(map);
  }
}

TEST_F(ArtTemplates, HomePlacementFramesTheSurvivorAndHidesTheWarning) {
  for (const auto& [scene, chapters] : ChapterMaps()) {
    SCOPED_TRACE(scene);
    GameObject* map = Make("Prefabs/Maps/" + scene);
    GameObject* player = Make("Prefabs/Player");
    preview::MapRig rig;
    ASSERT_TRUE(preview::FindMapRig(map, &rig, nullptr));
    preview::PlaceHome(rig, player);
    Step();
    EXPECT_FALSE(rig.warning->activeInHierarchy());
    GameObject* model = player->FindChild("SA_Character_Survivor_02");
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->activeInHierarchy());
    engine::Camera* cam = rig.camera();
    const glm::vec2 screen = cam->screenSize();
    // Feet on the ground at the model's spot, the head well inside the picture.
    GameObject* head = model->FindInDescendants("Head_jnt");
    GameObject* boot = model->FindInDescendants("Boot");
    ASSERT_TRUE(head && boot);
    EXPECT_NEAR(boot->transform().position().y, 0.05f, 0.06f);
    for (GameObject* part : {head, boot}) {
      const vec3 s = cam->WorldToScreenPoint(part->transform().position());
      EXPECT_GT(s.z, 0.f);
      EXPECT_TRUE(s.x > screen.x * 0.2f && s.x < screen.x * 0.8f && s.y > screen.y * 0.15f && s.y < screen.y * 0.85f)
          << part->name() << " at " << s.x << ", " << s.y;
    }
    preview::PlaceBattle(rig, player);
    EXPECT_TRUE(rig.warning->activeInHierarchy());
    EXPECT_FALSE(model->activeInHierarchy());
    world().DestroyImmediate(player);
    world().DestroyImmediate(map);
  }
}

// --- the player rig ---------------------------------------------------------------------

TEST_F(ArtTemplates, PlayerRigHasTheArmsStatesAndOneGunPerTableModel) {
  GameObject* player = Make("Prefabs/Player");
  ASSERT_NE(player, nullptr);
  GameObject* gunParent = player->FindChild("GunParent");
  ASSERT_NE(gunParent, nullptr);
  GameObject* arms = gunParent->FindChild("SA_Character_Survivor_02_NoBody");
  ASSERT_NE(arms, nullptr);
  ASSERT_NE(player->FindChild("SA_Character_Survivor_02"), nullptr);
  ASSERT_NE(player->FindChild("SA_Character_Survivor_02")->GetComponent<engine::Animator>(), nullptr);
  auto* an = arms->GetComponent<engine::Animator>();
  ASSERT_NE(an, nullptr);
  const float reloadLength[] = {1.6f, 2.0f, 1.0f, 2.0f};
  for (const preview::Family& f : preview::kFamilies) {
    SCOPED_TRACE(f.idle);
    const engine::AnimatorState* idle = an->FindState(f.idle);
    const engine::AnimatorState* fire = an->FindState(f.fire);
    const engine::AnimatorState* reload = an->FindState(f.reload);
    ASSERT_TRUE(idle && fire && reload);
    EXPECT_TRUE(idle->loop);
    // Shots and reloads play once and settle back into the idle pose.
    for (const engine::AnimatorState* s : {fire, reload}) {
      EXPECT_FALSE(s->loop) << s->name;
      EXPECT_EQ(s->next, f.idle) << s->name;
    }
    // The reload speed is the clip's length over the gun's reload time.
    EXPECT_FLOAT_EQ(reload->length, reloadLength[f.type - 1]);
  }
  const engine::AnimatorState* toss = an->FindState("GrenadeThrow");
  ASSERT_NE(toss, nullptr);
  EXPECT_FALSE(toss->loop);
  EXPECT_GE(toss->length, 0.8f);

  GameObject* gunGo = arms->FindInDescendants("gunGo");
  ASSERT_NE(gunGo, nullptr);
  std::set<std::string> models;
  for (GameObject* child : gunGo->children()) models.insert(child->name());
  const std::vector<GunModel> table = GunModels();
  EXPECT_EQ(models.size(), table.size()) << "one child per model, nothing else";
  for (const GunModel& g : table) {
    SCOPED_TRACE(g.model);
    GameObject* model = gunGo->FindChild(g.model);
    ASSERT_NE(model, nullptr);
    // The muzzle flash is put at the table's muzzle position: the barrel must end there.
    float front = -1e9f;
    for (auto* m : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      const glm::mat4 w =
          glm::inverse(model->transform().localToWorldMatrix()) * m->gameObject()->transform().localToWorldMatrix();
      // Unit primitives: capsules and cylinders are 2 long on Y.
      const bool tall = m->kind == engine::PrimitiveKind::Capsule || m->kind == engine::PrimitiveKind::Cylinder;
      const float h = tall ? 1.f : 0.5f;
      for (float cx : {-0.5f, 0.5f})
        for (float cy : {-h, h})
          for (float cz : {-0.5f, 0.5f}) front = std::max(front, (w * glm::vec4(cx, cy, cz, 1.f)).z);
    }
    EXPECT_NEAR(front, g.muzzle.z, 0.03f);
  }
  // No joint the arms animate may hide inside a gun model (the animator takes the first match).
  for (const auto& s : an->states)
    for (const auto& j : s.joints) EXPECT_EQ(gunGo->FindInDescendants(j.joint), nullptr) << j.joint;
}

TEST_F(ArtTemplates, EveryGunSitsInTheLowerRightOfTheBattleViewAndKeepsItsMuzzleOnScreen) {
  const auto maps = ChapterMaps();
  GameObject* map = Make("Prefabs/Maps/" + maps.begin()->first);
  GameObject* player = Make("Prefabs/Player");
  preview::MapRig rig;
  ASSERT_TRUE(preview::FindMapRig(map, &rig, nullptr));
  preview::PlaceBattle(rig, player);
  auto* an = player->FindInDescendants("SA_Character_Survivor_02_NoBody")->GetComponent<engine::Animator>();
  for (const GunModel& g : GunModels()) {
    SCOPED_TRACE(g.model);
    const preview::Family* f = preview::FindFamily(g.type);
    ASSERT_NE(f, nullptr);
    GameObject* model = preview::ShowGun(player, g.model, *f);
    ASSERT_NE(model, nullptr);
    an->Play(f->idle, 0.f);
    Step();
    engine::Camera* cam = rig.camera();
    const glm::vec2 screen = cam->screenSize();
    const vec3 muzzle = cam->WorldToScreenPoint(model->transform().TransformPoint(g.muzzle));
    const vec3 grip = cam->WorldToScreenPoint(model->transform().position());
    EXPECT_GT(muzzle.z, cam->nearClipPlane);
    EXPECT_TRUE(muzzle.x > screen.x * 0.35f && muzzle.x < screen.x * 0.95f) << muzzle.x;
    EXPECT_TRUE(muzzle.y > screen.y * 0.15f && muzzle.y < screen.y * 0.5f) << muzzle.y;
    // The hand sits right of and below the muzzle: the gun points in toward the sight.
    EXPECT_GT(grip.x, muzzle.x);
    EXPECT_LT(grip.y, muzzle.y);
  }
}

// --- zombies --------------------------------------------------------------------------

// Where a zombie's drawn meshes land on a 640 x 1136 screen: the pixel box around
// every corner of every mesh it draws, each in its full form.
struct ScreenBox {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

ScreenBox DrawnBounds(engine::World& world, const GameObject* zombie) {
  engine::FrameData f;
  std::vector<const GameObject*> owners;
  engine::CollectScene(world, f, &owners);
  const engine::mat4 viewProjection = f.scene.projection * f.scene.view;
  const glm::vec2 screen(world.input().screenSize());
  ScreenBox b;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] != zombie && !owners[i]->IsChildOf(zombie)) continue;
    for (const engine::MeshVertex& v : engine::BuildPrimitive(f.meshes[i].kind)) {
      const glm::vec4 clip = viewProjection * f.meshes[i].world * glm::vec4(v.position, 1.f);
      const glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
      b.left = std::min(b.left, px.x);
      b.right = std::max(b.right, px.x);
      b.top = std::min(b.top, screen.y - px.y);
      b.bottom = std::max(b.bottom, screen.y - px.y);
    }
  }
  return b;
}

// Joints the animator moves in the shamble.
std::set<std::string> PosedJoints(const GameObject* zombie) {
  std::set<std::string> out;
  for (const engine::JointTrack& t : zombie->GetComponent<engine::Animator>()->FindState("Move")->joints)
    if (!t.rotation.empty() || !t.position.empty()) out.insert(t.joint);
  return out;
}

// From the battle camera's height: a zombie near the line draws its detailed parts
// and no far box; one seen small draws its far figure (a box on every body segment,
// each on a joint the shamble moves) and nothing of the detailed figure but its glow.
TEST_F(ArtTemplates, ZombiesDrawTheirDetailedPartsNearAndOnlyTheirFarFigureFar) {
  world().input().SetScreenSize({640, 1136});
  Viewer({0.f, 2.4f, 0.f}, {6.f, 0.f, 0.f});
  const std::set<std::string> segments = {"Head_jnt",    "Spine_jnt",   "Shoulder_L_jnt", "Shoulder_R_jnt",
                                          "Elbow_L_jnt", "Elbow_R_jnt", "Hips_jnt",       "Hip_L_jnt",
                                          "Hip_R_jnt",   "Knee_L_jnt",  "Knee_R_jnt"};
  for (const auto& name : ZombieModels())
    for (float z : {4.f, 30.f, 80.f}) {
      SCOPED_TRACE(name + " at " + std::to_string(z) + " m");
      GameObject* zombie = Make("Zombies/" + name);
      ASSERT_NE(zombie, nullptr);
      zombie->transform().SetPosition(vec3(0.5f, 0.f, z));
      zombie->transform().localEulerAngles = {0.f, 180.f, 0.f};
      zombie->GetComponent<engine::Animator>()->Play("Move");
      Step(3);
      engine::FrameData f;
      std::vector<const GameObject*> owners;
      engine::CollectScene(world(), f, &owners);
      const std::set<const GameObject*> drawn(owners.begin(), owners.end());
      const std::set<std::string> posed = PosedJoints(zombie);
      const engine::ScreenMeasure measure = engine::ScreenMeasure::For(f.scene, world().input().screenSize());
      const bool far = z > 10.f;
      int detailed = 0, shownDetailed = 0;
      std::set<std::string> farJoints;
      std::function<void(const GameObject*)> walk = [&](const GameObject* o) {
        if (!o->activeSelf()) return;
        if (const auto* m = o->GetComponent<engine::MeshRenderer>(); m && m->enabled()) {
          const bool sized = engine::CoverArea(m->kind, o->transform().localToWorldMatrix()) > 0.f;
          if (m->lod() == engine::MeshLod::Far) {
            const engine::mat4& w = o->transform().localToWorldMatrix();
            const bool tiny = engine::CoversUnderSmallPart(m->kind, w, measure.ScaleAt(vec3(w[3])));
            EXPECT_EQ(drawn.count(o), far && !tiny ? 1u : 0u) << o->name();
            EXPECT_TRUE(posed.count(o->parent()->name())) << o->name() << " hangs on " << o->parent()->name();
            if (drawn.count(o) || !far) farJoints.insert(o->parent()->name());
          } else if (m->lod() == engine::MeshLod::Near && sized) {
            ++detailed;
            shownDetailed += int(drawn.count(o));
          } else if (m->lod() == engine::MeshLod::Any && sized) {
            EXPECT_TRUE(m->emissive || !o->IsChildOf(zombie->FindInDescendants("Root_jnt")))
                << o->name() << " is drawn at both levels without being a glow";
          }
        }
        for (const GameObject* c : o->children()) walk(c);
      };
      walk(zombie);
      EXPECT_GT(detailed, 30);
      EXPECT_EQ(shownDetailed, far ? 0 : detailed);
      EXPECT_EQ(farJoints, segments);
      world().DestroyImmediate(zombie);
    }
}

// The far figure stands where the detailed one does: at 20 and 40 m, mid-stride and
// mid-rise, its box on screen is within a few pixels of the detailed figure's.
TEST_F(ArtTemplates, FarZombieFiguresCoverTheDetailedFiguresScreenBox) {
  world().input().SetScreenSize({640, 1136});
  Viewer({0.f, 2.4f, 0.f}, {6.f, 0.f, 0.f});
  constexpr float kSlackPixels = 3.f;
  for (const auto& name : ZombieModels())
    for (float z : {20.f, 40.f})
      for (auto [state, at] : {std::pair{"Move", 0.3f}, std::pair{"Born", 0.6f}, std::pair{"Dead0", 0.4f}}) {
        SCOPED_TRACE(name + " at " + std::to_string(z) + " m, " + state);
        GameObject* zombie = Make("Zombies/" + name);
        ASSERT_NE(zombie, nullptr);
        zombie->transform().SetPosition(vec3(0.5f, 0.f, z));
        zombie->transform().localEulerAngles = {0.f, 180.f, 0.f};
        zombie->GetComponent<engine::Animator>()->Play(state, at);
        Step();
        auto* group = zombie->GetComponent<engine::LodGroup>();
        ASSERT_NE(group, nullptr);
        group->coarseBelowPixels = 1e4f;  // the far figure at any size
        const ScreenBox coarse = DrawnBounds(world(), zombie);
        ASSERT_TRUE(group->coarse());
        group->SetEnabled(false);
        const ScreenBox detailed = DrawnBounds(world(), zombie);
        EXPECT_GT(detailed.bottom - detailed.top, 20.f);
        EXPECT_NEAR(coarse.left, detailed.left, kSlackPixels);
        EXPECT_NEAR(coarse.right, detailed.right, kSlackPixels);
        EXPECT_NEAR(coarse.top, detailed.top, kSlackPixels);
        EXPECT_NEAR(coarse.bottom, detailed.bottom, kSlackPixels);
        world().DestroyImmediate(zombie);
      }
}

TEST_F(ArtTemplates, EveryZombieHasItsHeadTriggerBodyAndStates) {
  const std::set<std::string> names = ZombieModels();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    GameObject* z = Make("Zombies/" + name);
    ASSERT_NE(z, nullptr);
    auto* an = z->GetComponent<engine::Animator>();
    ASSERT_NE(an, nullptr) << "the animator sits on the root";
    const engine::AnimatorState* born = an->FindState("Born");
    const engine::AnimatorState* move = an->FindState("Move");
    const engine::AnimatorState* dead = an->FindState("Dead0");
    ASSERT_TRUE(born && move && dead);
    EXPECT_NEAR(born->length, 1.8f, 0.05f);
    EXPECT_FALSE(born->loop);
    EXPECT_TRUE(move->loop);
    EXPECT_FALSE(dead->loop);
    EXPECT_LT(dead->length, 3.f) << "the body is removed 3 s after death";

    // The colliders in creation order, which is the order the fire ray reports them in:
    // the head must come first, or a shot through head and body never counts as a head shot.
    auto& physics = engine::Physics::Get(world());
    std::vector<engine::Collider*> own;
    for (engine::Collider* c : physics.colliders())
      if (c->gameObject()->IsChildOf(z) || c->gameObject() == z) own.push_back(c);
    ASSERT_GE(own.size(), 3u);
    EXPECT_EQ(own.front()->gameObject()->name(), "Head");
    EXPECT_EQ(own.front()->gameObject()->parent()->name(), "Head_jnt");
    int triggers = 0, bodies = 0;
    for (engine::Collider* c : own) {
      if (c->isTrigger) {
        ++triggers;
        EXPECT_EQ(c->gameObject()->name(), "Trigger");
        EXPECT_NE(c->gameObject(), z) << "the trigger is a child the line component goes on";
      } else {
        bodies += c->gameObject()->name() != "Head";
      }
    }
    EXPECT_EQ(triggers, 1);
    EXPECT_GE(bodies, 1);
    // Facing +Z: turned by yaw 180 at spawn, it faces the player. Walking, the head
    // leans ahead of the feet and the face is on the front of the skull.
    an->Play("Move", 0.f);
    EXPECT_GT(z->FindInDescendants("Head")->transform().position().z, z->transform().position().z);
    EXPECT_GT(z->FindInDescendants("EyeSocket_L")->transform().position().z,
              z->FindInDescendants("Skull")->transform().position().z);

    // Born rises out of the ground; Dead0 ends on it.
    an->Play("Born", 0.f);
    EXPECT_LT(z->FindInDescendants("Head_jnt")->transform().position().y, 0.2f);
    an->Play("Born", 1.f);
    const float standing = z->FindInDescendants("Head_jnt")->transform().position().y;
    EXPECT_GT(standing, 1.2f);
    an->Play("Dead0", 1.f);
    EXPECT_LT(z->FindInDescendants("Head_jnt")->transform().position().y, standing * 0.35f);
    world().DestroyImmediate(z);
  }
}

// --- effects and pickups ---------------------------------------------------------------

TEST_F(ArtTemplates, EffectsPlayWhenShownAndAgainWhenShownAgainThenFadeOut) {
  Viewer({0.f, 2.f, -12.f}, {5.f, 0.f, 0.f});
  struct Case {
    const char* path;
    bool startsShown;  // models the code never activates must be visible from the start
    float look;        // seconds after showing at which it must be visible
    float gone;        // seconds after showing by which it must have faded
  };
  const Case cases[] = {
      {"FX/MuzzleFlash", true, 0.02f, 0.3f},
      {"FX/Sparks", false, 0.05f, 1.0f},
      {"FX/flarespikes", false, 0.3f, 7.5f},
      {"FX/FireSmokeField", false, 3.0f, 9.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GameObject* fx = Make(c.path);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->activeSelf(), c.startsShown);
    if (!c.startsShown) {
      StepSeconds(0.5);
      EXPECT_EQ(VisibleSprites(world()), 0) << "hidden until used";
    }
    for (int use = 0; use < 2; ++use) {
      fx->SetActive(false);
      fx->SetActive(true);
      StepSeconds(c.look);
      EXPECT_GT(VisibleSprites(world()), 0) << "use " << use;
      StepSeconds(c.gone - c.look);
      EXPECT_EQ(VisibleSprites(world()), 0) << "use " << use;
    }
    world().DestroyImmediate(fx);
  }
}

TEST_F(ArtTemplates, ThrownModelsAreShownFromTheStartAndTheMineBlinks) {
  Viewer({0.f, 1.f, -4.f}, {10.f, 0.f, 0.f});
  for (const char* path : {"FX/Grenade", "FX/MolotovCocktail", "FX/LandMine"}) {
    SCOPED_TRACE(path);
    GameObject* o = Make(path);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_FALSE(o->GetComponentsInChildren<engine::MeshRenderer>().empty());
    EXPECT_TRUE(o->GetComponentsInChildren<engine::Collider>(true).empty()) << "thrown items are not shot at";
  }
  GameObject* mine = world().Find("LandMine(Clone)");
  ASSERT_NE(mine, nullptr);
  auto* led = mine->FindInDescendants("Led")->GetComponent<engine::MeshRenderer>();
  std::set<float> reds;
  for (int i = 0; i < 12; ++i) {
    StepSeconds(0.1);
    reds.insert(std::round(led->color.x * 10.f));
  }
  EXPECT_GE(reds.size(), 2u) << "the armed mine's light goes on and off";
}

TEST_F(ArtTemplates, DropsCarryTheirColliderOnTheRootAndAreHitFromTheBattleView) {
  std::vector<std::string> drops = {"RedHeart", "DropGrenade"};
  std::set<std::string> lent;
  for (const auto& row : Table("gunbuff")) lent.insert(row["Model"].get<std::string>());
  drops.insert(drops.end(), lent.begin(), lent.end());
  const auto maps = ChapterMaps();
  GameObject* map = Make("Prefabs/Maps/" + maps.begin()->first);
  preview::MapRig rig;
  ASSERT_TRUE(preview::FindMapRig(map, &rig, nullptr));
  preview::PlaceBattle(rig, nullptr);
  for (const std::string& name : drops) {
    SCOPED_TRACE(name);
    const int before = VisibleSprites(world());
    GameObject* drop = Make("FX/" + name);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->name(), name + "(Clone)");
    auto* collider = drop->GetComponent<engine::Collider>();
    ASSERT_NE(collider, nullptr) << "the hit walk knows a drop by the name of the collider's object";
    EXPECT_EQ(drop->GetComponentsInChildren<engine::Collider>(true).size(), 1u);
    // Hovering where drops stop, in the middle of the drop area.
    drop->transform().SetPosition({0.f, 1.8f, 28.f});
    Step();
    engine::Camera* cam = rig.camera();
    const vec3 s = cam->WorldToScreenPoint(drop->transform().position());
    bool found = false;
    for (const auto& h : engine::Physics::Get(world()).RaycastAll(cam->ScreenPointToRay({s.x, s.y}), 500.f))
      found |= h.collider.get() == collider;
    EXPECT_TRUE(found);
    EXPECT_GT(VisibleSprites(world()), before) << "a drop glows so it is found";
    world().DestroyImmediate(drop);
  }
}

}  // namespace
}  // namespace holdout
