#pragma once
// Start-up of src/battle: registers the folder's component types by the names templates
// use, its physics layers and their contacts, and its singletons' teardown hooks.
// Called once per process, before any World instantiates a template, from
// RegisterGameComponents.
namespace holdout {

// Layers of zombie templates (every part) and of the maps' "CrossLine".
inline constexpr const char* kZombieLayer = "Zombie";
inline constexpr const char* kCrossLineLayer = "CrossLine";

void RegisterBattleModule();

}  // namespace holdout
