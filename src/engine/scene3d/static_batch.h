#pragma once
// StaticBatch: marks a subtree whose meshes stay where they are (a map's buildings,
// props and ground) so the renderer can draw them from a few merged vertex buffers
// instead of one instance each. On Start (or Gather) it records each active mesh as
// it is then: kind, world matrix, colour. A recorded mesh that later moves, changes
// colour, is switched off, disabled or destroyed no longer matches its record and is
// drawn on its own from then on (CollectScene compares each frame), so scripts may
// still move, recolour or hide anything under it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene3d/renderables.h"
#include "engine/scene3d/scene_parts.h"

namespace engine {

struct StaticMeshRecord {
  PrimitiveKind kind = PrimitiveKind::Box;
  mat4 world{1.f};
  vec4 color{1.f};
  bool emissive = false;
};

// What one gathering recorded; never changes once made (a new gathering makes a new
// set with a new id), so a renderer can keep GPU copies by id.
struct StaticMeshSet {
  std::uint64_t id = 0;
  std::vector<StaticMeshRecord> meshes;
};

class StaticBatch final : public Component {
 public:
  static constexpr std::uint8_t kKinds = kKindStaticBatch;
  // Records the active, enabled meshes under this object, skipping every subtree
  // whose object animates or emits (Animator, Animation, ParticleEmitter): those move
  // by design. Meshes that belong to another batch below keep theirs.
  void Gather();
  // None before the first gathering.
  const std::shared_ptr<const StaticMeshSet>& set() const { return set_; }

  void Start() override {
    if (!set_) Gather();
  }

  // Kept for the scene collector (engine/scene3d/scene_parts.h).
  SceneParts& parts() { return parts_; }

 private:
  std::shared_ptr<const StaticMeshSet> set_;
  SceneParts parts_;
};

// Whether `mesh` (on an object whose world matrix is `world`) is still the record
// it was gathered as in `set`.
bool MatchesRecord(const MeshRenderer& mesh, const mat4& world, const StaticMeshSet& set);

}  // namespace engine
