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
    if (kinds & Component::kKindLodGroup)
      if (auto* g = obj->GetComponent<LodGroup>(); g && g->enabled()) {
        const float h = g->height * obj->transform().lossyScale().y;
        const vec3 middle = obj->transform().position() + obj->transform().up() * (h * 0.5f);
        coarseFigure = g->ChooseCoarse(h * measure.ScaleAt(middle));
      }
    bool opened = false;
    if (kinds & Component::kKindStaticBatch)
      if (auto* b = obj->GetComponent<StaticBatch>(); b && b->enabled() && b->set()) {
        frame.staticBatches.push_back({b->set(), frame.TakeLiveFlags(b->set()->meshes.size())});
        openBatches.push_back(frame.staticBatches.size() - 1);
        opened = true;
      }
    if (kinds & Component::kKindMesh)
      if (auto* m = obj->GetComponent<MeshRenderer>();
          m && m->enabled() && (m->staticSetId || DrawsAtLevel(*m, coarseFigure))) {
        const mat4& world = obj->transform().localToWorldMatrix();
        if (m->staticSetId) {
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
    for (GameObject* child : obj->children()) Visit(child, coarseFigure);
    if (opened) openBatches.pop_back();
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
    return m.lod == MeshLod::Any || (m.lod == MeshLod::Far) == coarseFigure;
  }
  bool Shows(const MeshRenderer& m, const mat4& world, bool coarseFigure) const {
    if (CoverArea(m.kind, world) <= 0.f) return false;
    return !coarseFigure || !CoversUnderSmallPart(m.kind, world, measure.ScaleAt(vec3(world[3])));
  }

  // True when an enclosing batch draws `m` from its record.
  bool MarkLive(const MeshRenderer& m, const mat4& world) {
    for (auto it = openBatches.rbegin(); it != openBatches.rend(); ++it) {
      StaticBatchDraw& d = frame.staticBatches[*it];
      if (d.set->id != m.staticSetId) continue;
      if (!MatchesRecord(m, world, *d.set)) return false;
      d.live[m.staticIndex] = 1;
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
