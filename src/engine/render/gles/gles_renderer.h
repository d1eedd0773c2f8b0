#pragma once
// The OpenGL ES 3.0 renderer: sky, instanced flat-shaded primitives with one
// directional light, ambient and distance fog, blended sprites and particles, then
// the UI draw list in screen pixels. Needs a current GL ES 3 context for its whole
// life (create it after the platform, destroy it before); GL objects are made once
// and freed in the destructor. Every frame restores the GL state it changed.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/frame_data.h"
#include "engine/render/gles/primitive_meshes.h"
#include "engine/render/renderer.h"

namespace engine {

class GlesRenderer final : public Renderer {
 public:
  // Fills the frame from the World; called once per rendered frame. The default
  // is CollectScene (the World's camera, lights, meshes, billboards, particles).
  using FrameSource = std::function<void(World& world, FrameData& frame)>;
  // The UI over the scene; the default draws none (the main loop installs the UI
  // toolkit's draw list here).
  using UiSource = std::function<void(World& world, ui::DrawList& list)>;
  // Shows the drawn back buffer (the platform's swap); may be empty.
  using Presenter = std::function<void()>;

  GlesRenderer(World& world, Presenter present);
  ~GlesRenderer() override;
  GlesRenderer(const GlesRenderer&) = delete;
  GlesRenderer& operator=(const GlesRenderer&) = delete;

  void SetFrameSource(FrameSource source) { source_ = std::move(source); }
  void SetUiSource(UiSource source) { uiSource_ = std::move(source); }
  // Where nobody sees the frames (headless, offscreen), each frame is only collected;
  // a screenshot draws the last one, so a long scripted run pays for the pixels it saves.
  void SetDrawOnlyForScreenshots(bool on) { drawOnlyForScreenshots_ = on; }

  // WorldSystem: collect, draw, present.
  void Render() override;
  // Draws the last frame again into the back buffer, reads it back and writes a PNG
  // (top row first); the screen keeps showing what it showed.
  bool SaveScreenshot(const std::filesystem::path& file) override;
  bool drawsPixels() const override { return true; }

  // Draws `frame` into the bound framebuffer at `size` pixels.
  void Draw(const FrameData& frame, glm::ivec2 size);
  // Reads the bound framebuffer as RGBA rows, top row first.
  std::vector<unsigned char> ReadPixels(glm::ivec2 size);

  // Supplies a texture for a resource path from memory (generated atlases); later
  // draws use it instead of a file. `distanceInAlpha` picks the SDF channel.
  void SetTexture(const std::string& path, int width, int height, const unsigned char* rgba, bool distanceInAlpha);

  // The 3D scene's resolution as a share of the screen's (kMinSceneScale to 1): below
  // 1 the scene is drawn smaller and stretched to the screen, the UI stays sharp.
  static constexpr float kMinSceneScale = 0.25f;
  void SetSceneScale(float scale) override;
  float sceneScale() const override { return sceneScale_; }

  // While the eye stands still, the map (static batches and sky) is drawn once into a
  // kept colour and depth image over every view within the turn range below of the
  // view it was made for, and each frame takes it from there with one full-screen
  // pass that dynamic meshes then depth-test against. It is made again when the
  // batches, the eye, the projection, the scene's size or its light, fog or sky
  // change, or the view turns past it; views it cannot serve (a moving camera) draw
  // the map directly. Off: always directly.
  void SetKeptMap(bool on) { keptMapAllowed_ = on; }
  // Degrees either way about the world's up (yaw) and the camera's across axis (pitch);
  // setting it makes the image again. The default holds the battle aim's reach (10 and
  // 12.5 degrees from the view it starts at) with a little to spare.
  static constexpr float kKeptYaw = 10.5f, kKeptPitch = 13.f;
  void SetKeptMapTurn(float yawDegrees, float pitchDegrees);

  // False when a shader failed to build (already reported); drawing is then skipped.
  bool ready() const { return ready_; }
  // The UI atlas's pages: square, and what fits in one.
  static constexpr int kUiAtlasSize = 1024, kUiAtlasPages = 4, kUiAtlasMaxArea = 256 * 256;
  int uiAtlasPages() const { return int(uiAtlas_.size()); }
  const FrameData& lastFrame() const { return last_; }
  struct Stats {
    int drawCalls = 0;
    int meshInstances = 0;  // drawn; outside the view they are culled instead
    int culled = 0;
    int staticMeshes = 0;    // drawn from static batches' merged buffers
    int staticChunks = 0;    // merged draws of them (culled by chunk)
    int staticRebuilds = 0;  // merged chunks made again this frame
    int sprites = 0;
    int spriteTriangles = 0;
    int uiTriangles = 0;
    int uiDraws = 0;
    int keptMap = 0;  // 1: the map came from its kept image; 2: that image was made this frame
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Texture {
    unsigned id = 0;
    int width = 0, height = 0;
    bool distanceInAlpha = false;
    // Bottom row first; kept for images small enough for the UI atlas until they are
    // packed into it.
    std::vector<unsigned char> pixels;
  };
  // Small UI images share a few large textures, so a HUD of many icons draws in a
  // few draws instead of one per image. Each entry is surrounded by a copy of its
  // edge texels, so filtering at its border reads what clamping its own texture would.
  struct UiAtlasEntry {
    int page = -1;                            // -1: drawn from its own texture (too large, or no room left)
    int x = 0, y = 0, width = 0, height = 0;  // texels inside the border
  };
  struct UiAtlasPage {
    std::string name;  // its key among the textures; no resource path looks like it
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
  };
  struct Program {
    unsigned id = 0;
    std::map<std::string, int> uniforms;
    int U(const char* name);
  };
  struct MeshBuffer {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int vertexCount = 0;  // indices
  };

  // A static batch's records merged in world space, a grid cell of the map per chunk
  // so chunks outside the view are culled and near ones drawn first.
  struct MergedChunk {
    std::vector<std::uint32_t> members;  // record indices
    glm::vec3 center{0.f};
    float radius = 0;
    bool last = false;  // planes: large and under the rest, drawn after everything opaque
    bool dirty = true;
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    int liveCount = 0;  // members in the buffers
  };
  struct StaticGpu {
    std::weak_ptr<const StaticMeshSet> set;
    // Records once seen not live: out of the merged buffers for good (a record that
    // shows as recorded again is drawn as an instance), so an object that blinks does
    // not rebuild its chunk every time.
    std::vector<std::uint8_t> excluded;
    std::vector<MergedChunk> chunks;
    std::vector<std::uint32_t> chunkOf;    // per record
    StaticView view{glm::vec3(0.f), 0.f};  // what the chunks were made for
  };

  // The map as drawn from one eye over a view wide enough for the turn range.
  struct KeptMap {
    unsigned fbo = 0, color = 0, depth = 0;
    glm::ivec2 size{0};
    bool valid = false;
    glm::mat4 view{1.f}, projection{1.f};
    SceneView scene;  // what it was made from: eye, projection, light, fog, sky
    glm::ivec2 sceneSize{0};
    std::uint64_t stamp = 0;  // staticStamp_ then
    std::vector<std::uint64_t> sets;
    int staticMeshes = 0;
    int uses = 0;  // frames drawn from it
  };

  bool Build();
  bool BuildProgram(Program& p, const char* name, const char* vs, const char* fs);
  const Texture& TextureFor(const std::string& path);
  // Where a UI image sits in the atlas, packing it on its first use.
  const UiAtlasEntry& UiAtlasFor(const std::string& path);
  void UploadAtlasEntry(const UiAtlasEntry& entry, const unsigned char* bottomUpRgba);
  // `grid`: the sky's columns and rows over the view.
  void DrawSky(const SceneView& view, const glm::mat4& viewProj, glm::ivec2 grid);
  // The frame's meshes; with `map`, the static batches' merged chunks around them.
  void DrawMeshes(const FrameData& frame, const glm::mat4& viewProj, glm::ivec2 size, bool map);
  // Draws the map from its kept image (made again first if it must be and can be);
  // false when this frame's map has to be drawn directly.
  bool DrawKeptMap(const FrameData& frame, glm::ivec2 size);
  bool MakeKeptMap(const FrameData& frame, glm::ivec2 size);
  bool KeptMapServes(const FrameData& frame, glm::ivec2 size) const;
  // Maps a pixel's normalised device position (x, y, 1) in `view` to the kept image's
  // homogeneous clip position (x, y, w).
  glm::mat3 KeptHomography(const SceneView& view) const;
  void ReleaseKeptMap();
  // Brings the merged buffers up to this frame's live records and lists the records
  // that must be drawn as instances instead.
  void UpdateStaticBatches(const FrameData& frame, glm::ivec2 size);
  void DrawInstances(const std::vector<MeshDraw>& meshes, const SceneView& view, const glm::mat4& viewProj,
                     glm::ivec2 size);
  void DrawMergedChunks(const FrameData& frame, const glm::mat4& viewProj, bool last);
  void FreeChunks(StaticGpu& gpu);
  void RebuildChunk(const StaticMeshSet& set, const StaticGpu& gpu, MergedChunk& chunk);
  void SetSceneUniforms(Program& p, const SceneView& view, const glm::mat4& viewProj);
  void DrawSprites(const FrameData& frame, const glm::mat4& viewProj, glm::ivec2 size);
  void DrawUi(const ui::DrawList& ui, glm::ivec2 size);
  void CheckGlErrors(const char* where);
  // Binds (making or resizing) the offscreen target of a scaled scene; false if the
  // driver cannot make one (reported once), then the scene draws at full size.
  bool BindSceneTarget(glm::ivec2 size);
  void ReleaseSceneTarget();

  World& world_;
  Presenter present_;
  FrameSource source_;
  UiSource uiSource_;
  FrameData frame_, last_;
  glm::ivec2 lastSize_{0};
  bool hasLast_ = false;
  bool drawOnlyForScreenshots_ = false;
  bool ready_ = false;
  Stats stats_;

  KeptMap kept_;
  bool keptMapAllowed_ = true;
  float keptYaw_ = kKeptYaw, keptPitch_ = kKeptPitch;
  std::uint64_t staticStamp_ = 0;  // counts changes to the merged buffers
  glm::mat4 previousView_{0.f};
  bool reportedKeptMap_ = false;
  bool keptMapUnsupported_ = false;  // the driver made no framebuffer for it
  Program keptProgram_, meshProgram_, mergedProgram_, skyProgram_, stretchProgram_, spriteSoft_, spriteFlash_,
      spriteSolid_, spriteTextured_, uiFlat_, uiSprite_, uiText_, uiHole_, uiField_, uiFieldMeasured_;
  std::array<MeshBuffer, kDetailLevels * kPrimitiveKindCount> meshes_{};   // per kind, per detail level
  std::array<IndexedMesh, kDetailLevels * kPrimitiveKindCount> welded_{};  // for merging, as meshes_
  std::map<std::uint64_t, StaticGpu> static_;                              // by StaticMeshSet id
  std::vector<MeshDraw> staticAsInstances_, combinedMeshes_;
  std::vector<float> mergedVertices_;
  std::vector<std::uint32_t> mergedIndices_;
  std::vector<std::int32_t> mergedRemap_;
  std::vector<glm::vec3> mergedWorld_;
  unsigned instanceVbo_ = 0;
  unsigned emptyVao_ = 0;
  unsigned spriteVao_ = 0, spriteVbo_ = 0, spriteIbo_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  std::map<std::string, Texture, std::less<>> textures_;
  std::vector<UiAtlasPage> uiAtlas_;
  std::map<std::string, UiAtlasEntry, std::less<>> uiAtlasEntries_;
  std::vector<glm::vec4> uiUvMaps_;  // per UI batch: offset, scale into its texture
  Texture white_;
  std::set<unsigned> reportedErrors_;
  std::vector<float> scratch_;
  struct UiGpuVertex {
    float position[2], uv[2], color[4], outlineColor[4], mode[4];
  };
  std::vector<UiGpuVertex> uiVertices_;
  std::vector<std::uint8_t> meshSlots_;  // per frame mesh: index into meshes_
  std::vector<std::uint32_t> uiIndices_, spriteIndices_;
  std::set<std::string> reportedMaterials_;
  bool reportedSpriteLimit_ = false;
  float sceneScale_ = 1.f;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  glm::ivec2 sceneTargetSize_{0};
  bool reportedSceneTarget_ = false;
};

}  // namespace engine
