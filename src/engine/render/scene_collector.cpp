#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/render/frame_data.h"
#include "engine/render/mesh_detail.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/lod_group.h"

namespace engine {

namespace {

struct Collector {
  FrameData& frame;
  ScreenMeasure measure;
  std::vector<const GameObject*>* owners = nullptr;
  const Light* light = nullptr;
  std::vector<size_t> openBatches;  // into frame.staticBatches, outermost first

  void Visit(GameObject* obj, bool coarseFigure) {
    // A subtree with nothing that draws in 3D (the UI, the game's managers) is passed
    // over whole; an object's kinds say which look-ups can find anything.
    if (!obj->activeSelf() || obj->sceneComponentsInTree() == 0) return;
    const std::uint8_t kinds = obj->componentKinds();
    LodGroup* figure = nullptr;
    if (kinds & Component::kKindLodGroup)
      if (auto* g = obj->GetComponent<LodGroup>()) {
        figure = g;
        if (g->enabled()) {
          const float h = g->height * obj->transform().lossyScale().y;
          const vec3 middle = obj->transform().position() + obj->transform().up() * (h * 0.5f);
          coarseFigure = g->ChooseCoarse(h * measure.ScaleAt(middle));
        }
      }
    StaticBatch* batch = nullptr;
    if (kinds & Component::kKindStaticBatch)
      if (auto* b = obj->GetComponent<StaticBatch>(); b && b->enabled() && b->set()) {
        frame.staticBatches.push_back({b->set(), frame.TakeLiveFlags(b->set()->meshes.size())});
        openBatches.push_back(frame.staticBatches.size() - 1);
        batch = b;
      }
    Emit(obj, kinds, coarseFigure, nullptr);
    SceneParts* parts = figure && batch ? nullptr : figure ? &figure->parts() : batch ? &batch->parts() : nullptr;
    if (!parts || !VisitParts(*obj, *parts, coarseFigure))
      for (GameObject* child : obj->children()) Visit(child, coarseFigure);
    if (batch) openBatches.pop_back();
  }

  // What one object draws; `mesh`, when given, is taken as its first mesh.
  void Emit(GameObject* obj, std::uint8_t kinds, bool coarseFigure, MeshRenderer* mesh) {
    if (kinds & Component::kKindMesh)
      if (auto* m = mesh && !mesh->isDestroying() ? mesh : obj->GetComponent<MeshRenderer>();
          m && m->enabled() && (m->staticSetId() || DrawsAtLevel(*m, coarseFigure))) {
        const mat4& world = obj->transform().localToWorldMatrix();
        if (m->staticSetId()) {
          if (!MarkLive(*m, world)) Add(*m, world, obj);
        } else if (Shows(*m, world, coarseFigure)) {
          Add(*m, world, obj);
        }
      }
    if (kinds & Component::kKindBillboard)
      if (auto* b = obj->GetComponent<Billboard>(); b && b->enabled()) {
        const vec3 scale = obj->transform().lossyScale();
        SpriteDraw& s = frame.sprites.emplace_back();
        s.position = obj->transform().position();
        s.size = b->size * vec2(scale.x, scale.y);
        s.color = b->color;
        s.shape = !b->texture.empty()                 ? SpriteShape::Textured
                  : b->shape == BillboardShape::Soft  ? SpriteShape::Soft
                  : b->shape == BillboardShape::Flash ? SpriteShape::Flash
                                                      : SpriteShape::Solid;
        s.texture = b->texture;
        s.additive = b->additive;
        s.rotation = b->rotation;
      }
    if (kinds & Component::kKindParticles)
      if (auto* e = obj->GetComponent<ParticleEmitter>(); e && e->enabled()) {
        const ParticleKind kind = e->settings.kind;
        const std::vector<Particle>& all = e->particles();
        for (const Particle& p : all) {
          SpriteDraw& s = frame.sprites.emplace_back();
          s.position = p.position;
          s.size = vec2(p.size);
          s.color = p.color;
          s.shape = kind == ParticleKind::MuzzleFlash ? SpriteShape::Flash : SpriteShape::Soft;
          s.additive = kind != ParticleKind::Smoke;
          // Spin each particle by its age so blobs do not look stamped.
          s.rotation = p.age * 90.f + float(&p - all.data()) * 37.f;
        }
      }
    if (!light && (kinds & Component::kKindLight))
      if (auto* l = obj->GetComponent<Light>(); l && l->enabled()) light = l;
  }

  // A figure's or batch's subtree from its kept list of parts, in the walk's order: what
  // the walk would reach is what is active in the hierarchy, since `root` was reached.
  // False when the subtree holds what the list does not cover (then walked).
  bool VisitParts(const GameObject& root, SceneParts& parts, bool coarseFigure) {
    if (!parts.made || parts.version != root.sceneTreeVersion()) MakeParts(root, parts);
    if (parts.walked) return false;
    const std::uint8_t level = coarseFigure ? ScenePart::kCoarse : ScenePart::kFull;
    const ScenePart* const list = parts.list.data();
    const size_t n = parts.list.size();
    // The parts lie all over the heap and the frame's raster work has just pushed them
    // out of the caches: what a part a few ahead reads is asked for while this one is done.
    constexpr size_t kAhead = 6;
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) Prefetch(list[i + kAhead], level);
      const ScenePart& p = list[i];
      if ((p.levels & level) && p.object->activeInHierarchy()) Emit(p.object, p.kinds, coarseFigure, p.mesh);
    }
    return true;
  }
  static void Prefetch(const ScenePart& p, std::uint8_t level) {
    if (!(p.levels & level)) return;
    p.object->PrefetchPlacement();
    if (p.mesh) __builtin_prefetch(p.mesh);
  }
  static void MakeParts(const GameObject& root, SceneParts& parts) {
    parts.list.clear();
    parts.walked = !GatherParts(root, parts.list);
    if (parts.walked) parts.list.clear();
    parts.version = root.sceneTreeVersion();
    parts.made = true;
  }
  static bool GatherParts(const GameObject& obj, std::vector<ScenePart>& out) {
    for (GameObject* child : obj.children()) {
      if (child->sceneComponentsInTree() == 0) continue;
      const std::uint8_t kinds = child->componentKinds() & Component::kSceneKinds;
      // Another figure's level or a batch's records below: left to the walk.
      if (kinds & (Component::kKindLodGroup | Component::kKindStaticBatch)) return false;
      if (kinds) {
        ScenePart& p = out.emplace_back();
        p.object = child;
        p.kinds = kinds;
        p.mesh = kinds & Component::kKindMesh ? child->GetComponent<MeshRenderer>() : nullptr;
        p.levels = ScenePart::kFull | ScenePart::kCoarse;
        // A mesh alone, drawn at one level only, is not looked at on the other.
        if (kinds == Component::kKindMesh && p.mesh && !p.mesh->staticSetId() && p.mesh->lod() != MeshLod::Any)
          p.levels = p.mesh->lod() == MeshLod::Far ? ScenePart::kCoarse : ScenePart::kFull;
      }
      if (!GatherParts(*child, out)) return false;
    }
    return true;
  }

  void Add(const MeshRenderer& m, const mat4& world, const GameObject* obj) {
    frame.meshes.push_back({m.kind, world, m.color, m.emissive});
    if (owners) owners->push_back(obj);
  }

  // A mesh scaled to a line or a point shows nothing (a figure's folded-away parts);
  // a coarse figure draws its far stand-in instead of its detailed parts, and leaves
  // out what would cover under a few pixels (a far figure's stains, off in the distance).
  // Asked before the world matrix is: a far figure's detailed parts cost no placement.
  static bool DrawsAtLevel(const MeshRenderer& m, bool coarseFigure) {
    return m.lod() == MeshLod::Any || (m.lod() == MeshLod::Far) == coarseFigure;
  }
  bool Shows(const MeshRenderer& m, const mat4& world, bool coarseFigure) const {
    if (CoverArea(m.kind, world) <= 0.f) return false;
    return !coarseFigure || !CoversUnderSmallPart(m.kind, world, measure.ScaleAt(vec3(world[3])));
  }

  // True when an enclosing batch draws `m` from its record.
  bool MarkLive(const MeshRenderer& m, const mat4& world) {
    for (auto it = openBatches.rbegin(); it != openBatches.rend(); ++it) {
      StaticBatchDraw& d = frame.staticBatches[*it];
      if (d.set->id != m.staticSetId()) continue;
      if (!MatchesRecord(m, world, *d.set)) return false;
      d.live[m.staticIndex()] = 1;
      return true;
    }
    return false;
  }
};

}  // namespace

void CollectScene(World& world, FrameData& frame, std::vector<const GameObject*>* meshOwners) {
  if (meshOwners) meshOwners->clear();
  Camera* camera = Camera::Main();
  const RenderSettings& rs = RenderSettings::Get();
  SceneView& v = frame.scene;
  v = SceneView{};
  v.clearColor = rs.skyBottomColor;
  if (!camera) return;
  v.hasCamera = true;
  v.view = camera->worldToCameraMatrix();
  v.projection = camera->projectionMatrix();
  v.eye = camera->transform().position();
  v.ambient = rs.ambientColor;
  v.fogColor = rs.fogColor;
  v.fogStart = rs.fog ? rs.fogStart : 0.f;
  v.fogEnd = rs.fog ? rs.fogEnd : 0.f;
  v.skyTop = rs.skyTopColor;
  v.skyHorizon = rs.skyBottomColor;
  v.skyBottom = rs.fog ? rs.fogColor : rs.skyBottomColor;
  Collector c{frame, ScreenMeasure::For(v, world.input().screenSize()), meshOwners, nullptr, {}};
  {
    // Nothing here writes a placement, so each transform on a chain is checked once.
    Transform::ReadOnlyScope readOnly;
    for (GameObject* root : world.roots()) c.Visit(root, false);
  }
  if (c.light) {
    v.lightDirection = glm::normalize(c.light->direction());
    v.lightColor = c.light->color * c.light->intensity;
  } else {
    v.lightColor = vec3(0.f);  // ambient only
  }
}

}  // namespace engine
