#pragma once
// What one frame shows, as plain data: the camera view with its lighting, fog and
// sky, instanced primitive meshes, camera-facing sprites (billboards, particles)
// and the UI draw list in screen pixels. Scene code fills a FrameData each frame;
// the GLES renderer draws it and keeps a copy for screenshots. No GL types here, so
// headless code and tests can build and inspect frames.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// Unit primitives in object space: Box 1x1x1 centred; Sphere diameter 1; Cylinder and
// Capsule diameter 1, height 2, centred; Plane 10x10 in XZ facing +Y; Quad 1x1 in XY
// facing -Z (towards a camera that looks along +Z).
enum class PrimitiveKind { Box, Sphere, Capsule, Cylinder, Plane, Quad };
inline constexpr int kPrimitiveKindCount = 6;

struct MeshDraw {
  PrimitiveKind kind = PrimitiveKind::Box;
  glm::mat4 world{1.f};
  glm::vec4 color{1.f};
};

// Soft: a round blob (smoke, fire, explosion, sparks). Flash: a bright core with rays.
enum class SpriteShape { Soft, Flash };

struct SpriteDraw {
  glm::vec3 position{0.f};
  glm::vec2 size{1.f};
  glm::vec4 color{1.f};
  float rotation = 0;     // degrees, around the view axis
  SpriteShape shape = SpriteShape::Soft;
  bool additive = false;  // adds light (fire, flash, sparks) instead of covering (smoke)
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
  glm::vec3 clearColor{0.f};  // behind everything when there is no camera
};

struct UiVertex {
  glm::vec2 position{0.f};  // screen pixels, origin bottom-left
  glm::vec2 uv{0.f};        // texture units, origin bottom-left
  glm::vec4 color{1.f};     // tint and alpha
};

enum class UiMaterial {
  Sprite,    // texture times colour
  SdfText,   // distance-field glyphs with an optional outline
  HoleMask,  // texture times colour, transparent inside a circle
};

// A run of triangles sharing one texture and material, drawn in list order.
struct UiBatch {
  std::string texture;  // resource path; empty = plain white
  UiMaterial material = UiMaterial::Sprite;
  glm::vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
  float outlineWidth = 0;     // SdfText: in distance units (0..0.5)
  glm::vec2 holeCenter{0.f};  // HoleMask: screen pixels
  float holeRadius = 0;       // HoleMask: screen pixels
  std::uint32_t firstIndex = 0, indexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiBatch> batches;

  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
  // Appends an axis-aligned quad to the batch for (texture, material), merging with
  // the last batch when it matches so consecutive widgets share a draw. Callers that
  // need their own material parameters (outline, hole) start a batch themselves.
  void AddQuad(const std::string& texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
               glm::vec4 color, UiMaterial material = UiMaterial::Sprite);
  UiBatch& BatchFor(const std::string& texture, UiMaterial material);
  UiBatch& NewBatch(const std::string& texture, UiMaterial material);
};

struct FrameData {
  SceneView scene;
  std::vector<MeshDraw> meshes;
  std::vector<SpriteDraw> sprites;
  UiDrawList ui;

  void Clear() {
    meshes.clear();
    sprites.clear();
    ui.Clear();
  }
};

// A SceneView for a camera placed by `cameraToWorld` (engine convention: looks along
// its +Z, Y up), vertical field of view in degrees.
SceneView MakeSceneView(const glm::mat4& cameraToWorld, float fieldOfView, float aspect, float nearClip,
                        float farClip);
// Where a world point lands on the screen (pixels, origin bottom-left); z is the
// distance in front of the camera (negative: behind it).
glm::vec3 ProjectToScreen(const SceneView& view, glm::vec3 world, glm::ivec2 screen);

}  // namespace engine
