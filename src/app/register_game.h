#pragma once
// Registers the game's component types with the engine registry, and the teardown
// hooks that reset the game's singletons with every World.
namespace holdout {
void RegisterGameComponents();
}
