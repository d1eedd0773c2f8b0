#pragma once
// CombatWorld: a battle on the game's first scene with the field cleared and the wave
// routine stopped, so a test places its own zombies and pickups where the front
// sight's ray meets them, and gives the player a gun of the damage and pace it needs.
#include <memory>
#include <string>

#include "battle/ZombieRuntime.h"
#include "battle_fixture.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/camera.h"
#include "engine/ui/canvas.h"

namespace holdout::testing {

class CombatWorld : public BattleWorld {
 protected:
  static constexpr int kWorker = 10101;  // type 1, a regular zombie
  static constexpr int kBoss = 11701;    // type 17

  // A running chapter-2 battle with nobody on the field and no waves coming.
  void QuietBattle(int chapter = 2) {
    StartPlainChapter(chapter);
    zm = ZombieManager::Instance();
    zm->ClearAllZombie();
    ASSERT_FALSE(gm->isGamePaused());
  }

  engine::Camera& Cam() { return *gm->mainCamera.get(); }
  engine::GameObject* Sight() { return BattleView::Instance()->img_FrontSight->gameObject(); }

  // Where the ray through the front sight is at this height above the floor.
  engine::vec3 SightPointAtHeight(float height) {
    const engine::Ray ray = Cam().ScreenPointToRay(engine::ui::ScreenCenter(Sight()));
    const float t = (ray.origin.y - height) / -ray.direction.y;
    return ray.origin + ray.direction * t;
  }
  // Moves the front sight (and only it) over a world point.
  void AimAt(engine::vec3 world) {
    const engine::vec3 s = Cam().WorldToScreenPoint(world);
    engine::GameObject* sight = Sight();
    sight->rectTransform()->SetAnchoredPosition(engine::ui::ScreenToLocal(sight->parent(), {s.x, s.y}));
    const engine::vec2 at = engine::ui::ScreenCenter(sight);
    ASSERT_NEAR(at.x, s.x, 0.5f);
    ASSERT_NEAR(at.y, s.y, 0.5f);
  }

  // A zombie of row id standing at feet, facing the line, in the live list.
  ZombieRuntime* Spawn(int id, engine::vec3 feet) {
    auto row = ConfigManager::Instance().GetZombieConfigByID(id);
    EXPECT_TRUE(row);
    engine::GameObject* o = engine::Instantiate("Zombies/" + row->modelName, nullptr);
    o->transform().localPosition = feet;
    o->transform().localEulerAngles = {0.f, gm->cameraParentRot_Y + 180.f, 0.f};
    auto* z = o->AddComponent<ZombieRuntime>();
    z->Init(o, row);
    zm->zombiesArray.push_back(engine::Ref<ZombieRuntime>(z));
    return z;
  }
  // A zombie whose body (not its head) stands on the sight's ray, 1 m up.
  ZombieRuntime* SpawnOnSight(int id = kWorker, float height = 1.f) {
    const engine::vec3 p = SightPointAtHeight(height);
    return Spawn(id, {p.x, 0.f, p.z});
  }
  // Past its birth (which starts with the figure under the floor), standing in its
  // walk's pose, without a shot fired meanwhile.
  void StandUp(ZombieRuntime* z) {
    z->TurnToWalk();
    z->canWalk = false;
    const double ready = gun->fireTimer;
    gun->fireTimer = 1e9;
    Step();
    gun->fireTimer = ready;
  }
  engine::vec3 HeadCentre(ZombieRuntime* z) {
    engine::GameObject* head = z->owner->FindInDescendants("Head");
    return head->GetComponent<engine::SphereCollider>()->worldShape().center;
  }

  // The gun in hand with this family, damage and interval, and a deep clip.
  void GiveGun(EGunType type, int damage, float fireRate = 0.1f, int clip = 1000) {
    auto cfg = std::make_shared<GunConfig>(*gun->gunConfig);
    cfg->gunType = type;
    cfg->damage = damage;
    cfg->fireRate = fireRate;
    cfg->MaxAmmo = clip;
    gun->gunConfig = cfg;
    gun->accuracy = 0.f;
    gun->PauseReloading();
    gun->ResetAmmoNum();
    gun->needReloading = false;
  }
  int Shots() const { return gun->gunConfig->MaxAmmo - gun->CurrAmmo(); }

  ZombieManager* zm = nullptr;
};

}  // namespace holdout::testing
