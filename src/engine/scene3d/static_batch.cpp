/*
 * Walks a subtree once and stores the kind, world matrix and colour of each mesh it accepts, then
 * tells later whether a mesh still equals its stored record. Gather builds a whole new set under a
 * fresh id, and Record stamps that id and an index into the mesh, so MatchesRecord finds the
 * record directly. A mesh stamped by another set fails on the id alone.
 */
#include "engine/scene3d/static_batch.h"

#include <atomic>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene3d/animation.h"
#include "engine/scene3d/animator.h"

namespace engine {

namespace {

// Unique across Worlds: a renderer outliving one World must not mistake a later
// set for an earlier one.
std::atomic<std::uint64_t> nextSetId{1};

bool Moves(const GameObject& obj) {
  return obj.GetComponent<Animator>() || obj.GetComponent<Animation>() || obj.GetComponent<ParticleEmitter>();
}

void Record(GameObject& obj, const StaticBatch& owner, StaticMeshSet& set) {
  if (!obj.activeSelf() || Moves(obj)) return;
  if (auto* other = obj.GetComponent<StaticBatch>(); other && other != &owner) return;
  if (auto* m = obj.GetComponent<MeshRenderer>(); m && m->enabled()) {
    // Stamped before push_back, since the index is the size the list has now: the first mesh gets
    // 0.
    m->SetStaticRecord(set.id, std::uint32_t(set.meshes.size()));
    set.meshes.push_back({m->kind, obj.transform().localToWorldMatrix(), m->color, m->emissive});
  }
  for (GameObject* child : obj.children()) Record(*child, owner, set);
}

}  // namespace

void StaticBatch::Gather() {
  auto set = std::make_shared<StaticMeshSet>();
  set->id = nextSetId++;
  if (gameObject()->activeInHierarchy()) Record(*gameObject(), *this, *set);
  set_ = std::move(set);
}

bool MatchesRecord(const MeshRenderer& mesh, const mat4& world, const StaticMeshSet& set) {
  if (mesh.staticSetId() != set.id || mesh.staticIndex() >= set.meshes.size()) return false;
  const StaticMeshRecord& r = set.meshes[mesh.staticIndex()];
  // Bitwise: a record stands for exactly what was gathered.
  return r.kind == mesh.kind && r.emissive == mesh.emissive &&
         std::memcmp(&r.color, &mesh.color, sizeof r.color) == 0 && std::memcmp(&r.world, &world, sizeof r.world) == 0;
}

}  // namespace engine
