/*
 * Does the shared work of the thrown items: aim, flight, area search and timers. SetLandmine puts
 * eff_1 over the aimed floor point, Launch works out a throw that reaches that point, and Fly
 * moves the model along it a frame at a time. ForZombiesNear measures from eff_1 and not from the
 * model, so an item acts at its target wherever the model is. EffectStart has to run on each
 * throw, because a pooled item still holds the state of its last one.
 */
#include "battle/CombatItemBase.h"

#include <sstream>

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace holdout {
namespace {

std::string PointText(const engine::vec3& p) {
  std::ostringstream out;
  out << '(' << FormatFloat(p.x) << ", " << FormatFloat(p.y) << ", " << FormatFloat(p.z) << ')';
  return out.str();
}

}  // namespace

void CombatItemBase::EffectStart() {
  const engine::World* world = engine::World::Current();
  endTime = static_cast<float>(world ? world->time() : 0.0) + duration;
  tickTimer = 0.f;
  // A pooled item may come back with this flag set by a battle that ended; left so, the first
  // timers of the grenade and the molotov would do nothing.
  leftBattle = false;
}

void CombatItemBase::HideAll(std::initializer_list<const engine::ObjectRef*> parts) {
  leftBattle = true;
  for (const engine::ObjectRef* part : parts)
    if (engine::GameObject* obj = part->get()) obj->SetActive(false);
}

std::vector<engine::vec3> CombatItemBase::FloorHits() {
  std::vector<engine::vec3> points;
  const GameManager* gm = GameManager::Instance();
  const GunRuntime* gun = gm ? gm->gunRuntime.get() : nullptr;
  // With no controller or gun the list is empty, and the callers keep the target they had.
  if (!gun) return points;
  for (const engine::RaycastHit& hit : gun->outs) {
    const engine::Collider* c = hit.collider.get();
    if (c && c->gameObject()->name() == "Floor") points.push_back(hit.point);
  }
  return points;
}

void CombatItemBase::SetLandmine() {
  engine::GameObject* eff = eff_1.get();
  if (!eff) return;
  // Each hit overwrites the one before, so the last floor point stands.
  for (const engine::vec3& p : FloorHits()) {
    const engine::vec3 at = eff->transform().position();
    eff->transform().SetPosition({p.x, at.y, p.z});
  }
}

void CombatItemBase::PlayLandmine() {
  if (engine::GameObject* eff = eff_1.get()) {
    eff->SetActive(false);
    eff->SetActive(true);
  }
}

void CombatItemBase::Launch(const engine::ObjectRef& model, const char* logLine) {
  const GameManager* gm = GameManager::Instance();
  const engine::GameObject* rig = gm ? gm->player.get() : nullptr;
  const engine::vec3 from =
      (rig ? rig->transform().position() : engine::vec3(0.f)) + engine::vec3{0.f, kThrowHeight, 0.f};
  if (engine::GameObject* m = model.get()) {
    m->SetActive(true);
    m->transform().SetPosition(from);
  }
  for (const engine::vec3& p : FloorHits()) {
    positionB = p;
    if (!logLine) continue;
    std::string line(logLine);
    line += PointText(p);
    engine::Log::Info(line);
  }
  // Solves target = start + v * t + g * t * t / 2 for v. With time 1 and g -10, a target 11 units
  // below the start gives -11 + 5 = -6 for y: six down from the launch and five from gravity make
  // the eleven.
  speed = {(positionB.x - from.x) / time, (positionB.y - from.y) / time - g * time / 2.f,
           (positionB.z - from.z) / time};
  Gravity = engine::vec3(0.f);
  dTime = 0.f;
}

void CombatItemBase::Fly(const engine::ObjectRef& model) {
  engine::GameObject* m = model.get();
  // Height alone ends the flight, so the model may come to rest a little below the target, by up
  // to one frame's fall.
  if (!m || m->transform().position().y <= positionB.y) return;
  const float dt = engine::World::Current()->deltaTime();
  dTime += dt;
  // Worked out from dTime rather than added up, so setting dTime to 0 also drops the fall speed
  // gained so far.
  Gravity.y = g * dTime;
  m->transform().Translate(speed * dt);
  m->transform().Translate(Gravity * dt);
}

void CombatItemBase::BlastZombies() {
  ForZombiesNear(kBlastRadius * kBlastRadius, [](ZombieRuntime& z) {
    z.DestroyZombie(false);
    return true;
  });
}

void CombatItemBase::ForZombiesNear(float squaredReach, const std::function<bool(ZombieRuntime&)>& fn) const {
  const ZombieManager* zm = ZombieManager::Instance();
  const engine::GameObject* eff = eff_1.get();
  if (!zm || !eff) return;
  const engine::vec3 at = eff->transform().position();
  // A kill may win the battle and clear the field: walk a copy of weak handles.
  const std::vector<engine::Ref<ZombieRuntime>> live = zm->zombiesArray;
  // The test comes before the decrement, so index 0 is visited and an empty list is not entered;
  // size_t could not count down past 0.
  for (size_t i = live.size(); i-- > 0;) {
    ZombieRuntime* z = live[i].get();
    // The handle is null for a zombie destroyed earlier in this walk, and one already dying must
    // not be hit or killed again.
    if (!z || z->isPlayingDieAni) continue;
    const engine::vec3 d = z->gameObject()->transform().position() - at;
    // Squares are compared to spare the root, and the limit itself is outside: for a reach of 10,
    // a zombie 6 and 8 units off gives 36 + 64 = 100, which is not below 100.
    if (glm::dot(d, d) < squaredReach && !fn(*z)) return;
  }
}

void CombatItemBase::After(double seconds, std::function<void(CombatItemBase&)> fn) {
  engine::World* world = engine::World::Current();
  if (!world) return;
  // shared_from_this needs an item that a shared_ptr already owns, so After cannot be called from
  // a constructor.
  world->timers().Once(seconds, [self = shared_from_this(), fn = std::move(fn)] { fn(*self); });
}

void CombatItemBase::LeaveLiveList() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  auto& live = gm->allCombatItemArray;
  for (auto it = live.begin(); it != live.end(); ++it)
    if (it->get() == this) {
      // Erasing makes the iterator invalid, so the loop has to end here.
      live.erase(it);
      return;
    }
}

}  // namespace holdout
