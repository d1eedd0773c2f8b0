#include "battle/TriggerCom.h"

#include "battle/GameManager.h"
#include "battle/ZombieRuntime.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/resources/json_util.h"

namespace holdout {

ZombieRuntime* TriggerCom::FindZombie() {
  if (!zombieRuntime) {
    engine::GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    zombieRuntime = root->GetComponent<ZombieRuntime>();
  }
  return zombieRuntime.get();
}

// The spawner adds the zombie's component after the template is built, so the
// lookup waits for the first frame (and a trigger met before then looks itself).
void TriggerCom::Start() { FindZombie(); }

void TriggerCom::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject()->name() != "CrossLine") return;
  ZombieRuntime* zombie = FindZombie();
  if (!zombie) return;
  // Leaving the field destroys this component's object at once: nothing of this
  // object is touched after it.
  zombie->DestroyZombieByCrossLine(true);
  if (GameManager* gm = GameManager::Instance()) gm->PlayerMinusHeart();
}

void ZombieGait::Configure(const nlohmann::json& settings) { pace = engine::json::Float(settings, "pace", pace); }

}  // namespace holdout
