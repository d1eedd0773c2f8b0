/*
 * Ties the engine's physics, 3D scene and UI component types to the names they are created by.
 * Since the registry keeps the first entry for a name, this has to run before other code registers
 * one of these names if the engine's type is to win.
 */
#include "engine/core/registry.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/renderables.h"
#include "engine/ui/ui.h"

namespace engine {

// Every engine module adds its component types here, by the name templates use.
void RegisterEngineComponents() {
  // physics
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
  // scene3d
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<Light>("Light");
  // The registered name is shorter than the class name; lookups must use "RenderSettings".
  ComponentRegistry::Register<RenderSettingsComponent>("RenderSettings");
  ComponentRegistry::Register<Billboard>("Billboard");
  ComponentRegistry::Register<ParticleEmitter>("ParticleEmitter");
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<Animation>("Animation");
  // ui
  ui::RegisterUiComponents();
}

}  // namespace engine
