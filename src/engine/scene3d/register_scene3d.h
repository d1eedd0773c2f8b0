#pragma once
namespace engine {
// Registers the camera, renderable and animation component types, and the resets of
// the camera list and the render settings. Called from RegisterEngineComponents.
void RegisterScene3dModule();
}  // namespace engine
