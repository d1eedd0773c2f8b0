#pragma once
// TriggerCom: on a zombie template's trigger child. When the trigger meets the map's
// defended line ("CrossLine") the zombie leaves the field and the player loses a heart.
//
// Template settings: none.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace holdout {

class ZombieRuntime;

class TriggerCom final : public engine::Component {
 public:
  engine::Ref<ZombieRuntime> zombieRuntime;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  ZombieRuntime* FindZombie();
};

// ZombieGait: on a zombie template's root, the ground speed the Move state's feet
// carry the figure at animator speed 1 (at the template's own size), so the walk can
// be played at the pace the monster row asks for.
//
// Template settings: "pace" (metres per second).
class ZombieGait final : public engine::Component {
 public:
  float pace = 1.f;
  void Configure(const nlohmann::json& settings) override;
};

}  // namespace holdout
