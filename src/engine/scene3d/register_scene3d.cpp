/*
 * Registers the scene component types by name and hands over the resets that teardown is to run;
 * only function pointers are passed here, so nothing is reset by this call.
 */
#include "engine/scene3d/register_scene3d.h"

#include "engine/core/registry.h"
#include "engine/core/teardown.h"
#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/lod_group.h"
#include "engine/scene3d/renderables.h"
#include "engine/scene3d/static_batch.h"

namespace engine {

void RegisterScene3dModule() {
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<Light>("Light");
  ComponentRegistry::Register<RenderSettingsComponent>("RenderSettings");
  ComponentRegistry::Register<Billboard>("Billboard");
  ComponentRegistry::Register<ParticleEmitter>("ParticleEmitter");
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<Animation>("Animation");
  ComponentRegistry::Register<StaticBatch>("StaticBatch");
  ComponentRegistry::Register<LodGroup>("LodGroup");
  // RenderSettings, for one, sits in a function static that outlives the World's objects; without
  // its reset, one World's fog and colours would carry into the next.
  ResetAtTeardown("engine.Camera", &Camera::ResetList);
  ResetAtTeardown("engine.RenderSettings", &RenderSettings::Reset);
  ResetAtTeardown("engine.Animator", &Animator::ResetTurns);
  ResetAtTeardown("engine.Animation", &Animation::ResetShared);
}

}  // namespace engine
