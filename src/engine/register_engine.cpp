#include "engine/register_engine.h"

#include "engine/core/teardown.h"
#include "engine/physics/register_physics.h"
#include "engine/platform/memory.h"
#include "engine/scene3d/register_scene3d.h"
#include "engine/ui/register_ui.h"

namespace engine {

// A new module with component types or process-wide holders adds its call here.
void RegisterEngineComponents() {
  RegisterPhysicsModule();
  RegisterScene3dModule();
  ui::RegisterUiModule();
  ResetAtTeardown("engine.freed_memory_releases", &ResetFreedMemoryReleases);
}

}  // namespace engine
