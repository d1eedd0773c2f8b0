/*
 * Holds one borrowed platform pointer and sends it a short buzz stamped with the current World's
 * time, or 0.0 when there is no World.
 */
#include "platform/Vibration.h"

#include "engine/core/world.h"

namespace holdout {
namespace {
engine::IPlatform* platformInUse = nullptr;
}

void Vibration::SetPlatform(engine::IPlatform* platform) { platformInUse = platform; }

engine::IPlatform* Vibration::Platform() { return platformInUse; }

void Vibration::VibrateShort() {
  if (!platformInUse) return;
  const engine::World* world = engine::World::Current();
  platformInUse->Vibrate(kShortMilliseconds, world ? world->time() : 0.0);
}

void Vibration::Reset() { platformInUse = nullptr; }

}  // namespace holdout
