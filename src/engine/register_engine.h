#pragma once
// The engine's start-up: every module's registration function, called from here and
// nowhere else. It sits above the modules so that the core includes none of them.
namespace engine {

// Registers the engine's component types (colliders, camera, animator, widgets, ...)
// by the names templates use, and the resets of the modules' process-wide holders.
// Call once per process before a World instantiates a template; calling it again
// changes nothing.
void RegisterEngineComponents();

}  // namespace engine
