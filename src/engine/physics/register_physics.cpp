/*
 * Enters the three collider types in the component registry, each under a string that matches its
 * type name.
 */
#include "engine/physics/register_physics.h"

#include "engine/core/registry.h"
#include "engine/physics/physics.h"

namespace engine {

void RegisterPhysicsModule() {
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine
