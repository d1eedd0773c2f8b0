#pragma once
// What one frame shows, as plain data: the camera view with its lighting, fog and
// sky, instanced primitive meshes, camera-facing sprites (billboards, particles)
// and the UI draw list in screen pixels (engine/ui/draw_list.h). CollectScene fills
// one from the World's components each frame; the GLES renderer draws it and keeps a
// copy for screenshots. No GL types here, so headless code and tests can build and
// inspect frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene3d/renderables.h"
#include "engine/scene3d/static_batch.h"
#include "engine/ui/draw_list.h"

namespace engine {

class GameObject;
class World;

inline constexpr int kPrimitiveKindCount = 6;  // PrimitiveKind (engine/scene3d/renderables.h)

struct MeshDraw {
  PrimitiveKind kind = PrimitiveKind::Box;
  glm::mat4 world{1.f};
  glm::vec4 color{1.f};
  bool emissive = false;  // full colour: no light, no fog
};

// A StaticBatch's recorded meshes; those whose `live` entry is 0 are not drawn from
// the record this frame (they moved, changed or were hidden; what they show now, if
// anything, is in `meshes`).
struct StaticBatchDraw {
  std::shared_ptr<const StaticMeshSet> set;
  std::vector<std::uint8_t> live;  // per record
};

// Soft: a round blob (smoke, fire, explosion, sparks). Flash: a bright core with rays.
// Solid: the plain rectangle. Textured: the image at `texture` times the colour.
enum class SpriteShape { Soft, Flash, Solid, Textured };

struct SpriteDraw {
  glm::vec3 position{0.f};
  glm::vec2 size{1.f};
  glm::vec4 color{1.f};
  float rotation = 0;  // degrees, around the view axis
  SpriteShape shape = SpriteShape::Soft;
  bool additive = false;  // adds light (fire, flash, sparks) instead of covering (smoke)
  std::string texture;    // Textured: resource path of the image
};

struct SceneView {
  bool hasCamera = false;  // without one only the clear colour is drawn under the UI
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
  glm::vec3 eye{0.f};
  glm::vec3 lightDirection{0.f, -1.f, 0.f};  // the way the light travels
  glm::vec3 lightColor{1.f};
  glm::vec3 ambient{0.3f};
  glm::vec3 fogColor{0.5f};
  float fogStart = 20, fogEnd = 60;  // fogEnd <= fogStart: no fog
  glm::vec3 skyTop{0.2f, 0.3f, 0.6f};
  glm::vec3 skyHorizon{0.6f, 0.6f, 0.7f};
  glm::vec3 skyBottom{0.3f};
  glm::vec3 clearColor{0.f};  // behind everything when there is no camera (else skyBottom)
};

struct FrameData {
  SceneView scene;
  std::vector<MeshDraw> meshes;
  std::vector<StaticBatchDraw> staticBatches;
  std::vector<SpriteDraw> sprites;
  ui::DrawList ui;  // drawn over the scene, batches in order

  // Empties the frame; the batches' flag storage is kept for the next collection.
  void Clear() {
    meshes.clear();
    for (StaticBatchDraw& d : staticBatches) spareLive_.push_back(std::move(d.live));
    staticBatches.clear();
    sprites.clear();
    ui.Clear();
  }
  // `n` flags, all 0, in storage a cleared frame kept.
  std::vector<std::uint8_t> TakeLiveFlags(size_t n) {
    std::vector<std::uint8_t> flags;
    if (!spareLive_.empty()) {
      flags = std::move(spareLive_.back());
      spareLive_.pop_back();
    }
    flags.assign(n, 0);
    return flags;
  }

 private:
  std::vector<std::vector<std::uint8_t>> spareLive_;
};

// A SceneView for a camera placed by `cameraToWorld` (engine convention: looks along
// its +Z, Y up), vertical field of view in degrees.
SceneView MakeSceneView(const glm::mat4& cameraToWorld, float fieldOfView, float aspect, float nearClip, float farClip);
// Where a world point lands on the screen (pixels, origin bottom-left); z is the
// distance in front of the camera (negative: behind it).
glm::vec3 ProjectToScreen(const SceneView& view, glm::vec3 world, glm::ivec2 screen);

// The 3D part of a frame from the World's components: Camera::Main() (none: no 3D),
// RenderSettings, the first active Light, every active MeshRenderer (those still as
// an enclosing StaticBatch recorded them as that batch's live records), Billboard and
// ParticleEmitter particle. Meshes scaled to nothing are left out, and so are the
// small parts of a LodGroup seen small. Reads components only; never changes them,
// but for the level a LodGroup last chose. `meshOwners`, when given, gets the object
// of each entry of `frame.meshes`, in order (for counts by what is drawn).
void CollectScene(World& world, FrameData& frame, std::vector<const GameObject*>* meshOwners = nullptr);

}  // namespace engine
