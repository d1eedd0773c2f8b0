/*
 * Makes a hit spark and, on each Init, starts the timer that returns it to the pool; the timer's
 * shared pointer keeps it alive until then.
 */
#include "battle/EffHit.h"

#include "battle/Pool.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"

namespace holdout {

EffHit::EffHit() {
  if (engine::GameObject* spark = engine::Instantiate("FX/Sparks", nullptr)) effHit_SP3 = spark;
}

void EffHit::Init() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  world->timers().Once(kLendSeconds, [self = shared_from_this()] { Pool::Recover(kSign, self); });
}

}  // namespace holdout
