#pragma once
// What beneath a figure (LodGroup) or a static batch can draw, in the scene walk's
// order, kept for the scene collector while the subtree's scene tree version
// (GameObject::sceneTreeVersion) stays the one it was made at: the walk then reads a
// short list instead of every joint, group and component of the subtree, and skips
// the parts of a figure's level that is not shown without looking at them.
#include <cstdint>
#include <vector>

namespace engine {

class GameObject;
class MeshRenderer;

struct ScenePart {
  static constexpr std::uint8_t kFull = 1, kCoarse = 2;
  GameObject* object = nullptr;
  MeshRenderer* mesh = nullptr;  // its first mesh then, if any
  std::uint8_t kinds = 0;        // its scene kinds (Component::Kind)
  std::uint8_t levels = 0;       // kFull | kCoarse: the figure's levels it can show anything at
};

struct SceneParts {
  std::vector<ScenePart> list;
  std::uint64_t version = 0;
  bool made = false;
  bool walked = false;  // holds another figure or batch: walked as any subtree
};

}  // namespace engine
