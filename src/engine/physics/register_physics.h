#pragma once
namespace engine {
// Registers "BoxCollider", "SphereCollider" and "CapsuleCollider". Called from
// RegisterEngineComponents.
void RegisterPhysicsModule();
}  // namespace engine
