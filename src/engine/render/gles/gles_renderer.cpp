/*
 * Draws a game world with OpenGL ES 3: a scene of lit primitives, sky and camera-facing sprites,
 * with the UI on top. Render collects the world into a FrameData, hands it to Draw and then keeps
 * it as the last frame, which SaveScreenshot draws again. Draw first brings the merged chunks of
 * the static batches up to date, then fills the view either from a kept image of map and sky or by
 * drawing both directly, then adds sprites and UI. A counter, staticStamp_, moves whenever chunk
 * geometry changes and so tells the kept image that it is out of date. The methods need a current
 * GL context, and images and buffers are made on first use and held until they are replaced or the
 * renderer goes.
 */
#include "engine/render/gles/gles_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/core/log.h"
#include "engine/render/gles/primitive_meshes.h"
#include "engine/render/gles/shaders.h"
#include "engine/render/draw_plan.h"
#include "engine/render/mesh_detail.h"
#include "engine/resources/resources.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

// Everything Draw changes, read back at the start and put back at the end, so code
// sharing the context (tests, tools) sees its own state again.
class GlStateGuard {
 public:
  // The constructor ends with texture unit 0 active, whatever unit the caller had. Code that runs
  // under the guard can therefore bind textures without choosing a unit first, as UploadTexture
  // and TextureFor do.
  GlStateGuard() {
    blend_ = glIsEnabled(GL_BLEND);
    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    cull_ = glIsEnabled(GL_CULL_FACE);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA_);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb_);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqA_);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode_);
    glGetIntegerv(GL_FRONT_FACE, &frontFace_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    // The active unit must be read before the switches below, because a texture binding query
    // answers for whichever unit is active at that moment.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture1_);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_);
  }
  // Bindings go back unit by unit first and the active unit last, since selecting a unit is what
  // directs each glBindTexture. The index buffer binding needs no field here: it belongs to the
  // vertex array object and returns with it.
  ~GlStateGuard() {
    Set(GL_BLEND, blend_);
    Set(GL_DEPTH_TEST, depthTest_);
    Set(GL_CULL_FACE, cull_);
    Set(GL_SCISSOR_TEST, scissor_);
    glBlendFuncSeparate(GLenum(srcRgb_), GLenum(dstRgb_), GLenum(srcA_), GLenum(dstA_));
    glBlendEquationSeparate(GLenum(eqRgb_), GLenum(eqA_));
    glDepthFunc(GLenum(depthFunc_));
    glDepthMask(depthMask_);
    glCullFace(GLenum(cullMode_));
    glFrontFace(GLenum(frontFace_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glUseProgram(GLuint(program_));
    glBindVertexArray(GLuint(vao_));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer_));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture1_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
    glActiveTexture(GLenum(activeTexture_));
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    glClearDepthf(clearDepth_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer_));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer_));
  }

 private:
  static void Set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
  GLboolean blend_, depthTest_, cull_, scissor_, depthMask_;
  GLint srcRgb_, dstRgb_, srcA_, dstA_, eqRgb_, eqA_, depthFunc_, cullMode_, frontFace_;
  GLint viewport_[4], program_, vao_, arrayBuffer_, activeTexture_, texture_, texture1_, drawFramebuffer_,
      readFramebuffer_, renderbuffer_;
  GLfloat clearColor_[4], clearDepth_;
};

// 16 + 4 + 1 floats. DrawInstances writes them in this order and points locations 2 to 7 at float
// offsets 0, 4, 8, 12, 16 and 20, so a new field means changing both places and the shader.
constexpr int kInstanceFloats = 21;  // mat4, colour, emissive
// 3 + 3 + 4 + 1 floats. AppendMerged writes this layout and kOffsets in RebuildChunk reads it, so
// the two must change together.
constexpr int kMergedFloats = 11;    // world position, world face normal, colour, emissive
constexpr float kChunkCell = 12.f;   // metres of ground per merged chunk
// 3 + 2 + 4 + 1 + 1 floats. Build describes them to GL at float offsets 0, 3, 5 and 9, with shape
// and additive read together as one pair.
constexpr int kSpriteFloats = 11;    // position, uv, colour, shape, additive
constexpr int kMaxSprites = 4096;

const char* GlErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "unknown GL error";
  }
}

// Image files store the top row first; GL textures and our UVs start at the bottom.
std::vector<unsigned char> FlipRows(const unsigned char* rgba, int width, int height) {
  // Row y goes to row height - 1 - y, so in an image of 3 rows the first lands last and the middle
  // one stays. Flipping is its own inverse, which is why ReadPixels can use the same function to
  // turn GL rows back into file order.
  std::vector<unsigned char> out(size_t(width) * size_t(height) * 4);
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&out[size_t(height - 1 - y) * row], rgba + size_t(y) * row, row);
  return out;
}

// Sampling of the bound 2D texture: one filter both ways, edges clamped.
void SampleClamped(GLint filter) {
  // The texture has to be bound to the active unit already. Setting the minifying filter is not
  // optional: GL's default expects mipmaps, and the textures here have a single level, which would
  // make them incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Leaves the new texture bound to the active unit and hands its id to the caller, who has to
// delete it.
unsigned UploadTexture(int width, int height, const unsigned char* bottomUpRgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are tightly packed. Under an alignment of 8, which other code on the context may have
  // set, a row of one pixel (4 bytes) would be read as if it took 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUpRgba);
  SampleClamped(GL_LINEAR);
  return id;
}

// Clip-space planes (Gribb and Hartmann), normalised, pointing inwards.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  // GLM stores columns, so after the transpose t[i] is row i of the matrix. A point is inside when
  // -w <= x <= w, which gives the two planes row 3 + row 0 and row 3 - row 0; y and z work the
  // same way.
  const glm::mat4 t = glm::transpose(m);
  std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Dividing by the length of the normal turns the plane equation into a distance in world units,
  // which SphereInFrustum needs in order to compare it with a radius.
  for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
  return p;
}

// A bounding sphere around the unit primitive, scaled by the largest axis.
float BoundingRadius(PrimitiveKind kind, const glm::mat4& world) {
  // Indexed by PrimitiveKind, so the entries must follow the order of the enum. The length of a
  // matrix column is the scale along that axis: a kind with radius 0.5 scaled by (1, 3, 1) gets
  // 1.5.
  static constexpr float kRadius[kPrimitiveKindCount] = {0.867f, 0.5f, 1.119f, 1.119f, 0.708f, 0.708f};
  const float scale =
      std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))});
  return kRadius[int(kind)] * scale;
}

// Rejects a sphere once it lies wholly outside a single plane: with radius 2, a centre 1.5 outside
// stays and one 2.5 outside goes. Near the frustum's corners a sphere that cannot be seen may
// still pass, which costs a draw but loses nothing visible.
bool SphereInFrustum(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
  return true;
}

// The sphere sits at the matrix's translation, so this holds for primitives modelled around their
// own origin.
bool InFrustum(const std::array<glm::vec4, 6>& planes, const MeshDraw& m) {
  return SphereInFrustum(planes, glm::vec3(m.world[3]), BoundingRadius(m.kind, m.world));
}

// The 2 added to each side is the border of one pixel that UploadAtlasEntry puts around the image.
// The area limit comes on top, so an image can fit the page and still be refused as too large to
// be worth packing.
bool FitsUiAtlas(int width, int height) {
  return width > 0 && height > 0 && width * height <= GlesRenderer::kUiAtlasMaxArea &&
         width + 2 <= GlesRenderer::kUiAtlasSize && height + 2 <= GlesRenderer::kUiAtlasSize;
}

// AppendMerged answers this by adding reversed faces, whereas DrawInstances turns culling off for
// the same kinds. A new two-sided kind has to be added in both.
bool TwoSided(PrimitiveKind kind) { return kind == PrimitiveKind::Plane || kind == PrimitiveKind::Quad; }

// One record's triangles in world space, lit as the instanced program lights them:
// the face normal through the cofactor of the world matrix. Faces seen from both
// sides get a reversed copy, so a whole chunk draws with back faces culled. Only the
// faces that can show to `view` go in, with the corners they use.
void AppendMerged(const IndexedMesh& mesh, const StaticMeshRecord& r, const StaticView& view,
                  std::vector<float>& vertices, std::vector<std::uint32_t>& indices, std::vector<std::int32_t>& remap,
                  std::vector<glm::vec3>& world) {
  // vertices and indices grow from record to record within a chunk, while remap and world are
  // scratch space refilled for each record and passed in to reuse their memory.
  const glm::mat4& w = r.world;
  const glm::vec3 c0(w[0]), c1(w[1]), c2(w[2]);
  // These cross products are the columns of the cofactor matrix, which is the inverse transpose
  // times the determinant and needs no division. With a scale of (2, 1, 1) they are (1, 0, 0), (0,
  // 2, 0) and (0, 0, 2), so a normal along (1, 1, 0) becomes (1, 2, 0) and stays perpendicular to
  // the stretched face.
  const glm::vec3 x12 = glm::cross(c1, c2), x20 = glm::cross(c2, c0), x01 = glm::cross(c0, c1);
  const float det = glm::dot(c0, x12);
  // A mirroring matrix has a negative determinant, which would turn the cofactor normals inwards;
  // the sign turns them out again. A flattened matrix gives 0 and so a zero normal.
  const float sign = det > 0 ? 1.f : det < 0 ? -1.f : 0.f;
  // -1 marks a corner that has not been added yet. Other values are positions in the whole chunk's
  // vertex list, not in this mesh.
  remap.assign(mesh.positions.size(), -1);
  world.resize(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) world[i] = glm::vec3(w * glm::vec4(mesh.positions[i], 1.f));
  auto corner = [&](std::uint16_t i) {
    if (remap[i] < 0) {
      // The next vertex number, taken from the floats already stored: 44 floats make 4 vertices,
      // so this corner becomes vertex 4.
      remap[i] = std::int32_t(vertices.size() / kMergedFloats);
      const glm::vec3 p = world[i];
      const glm::vec3 m = mesh.normals[i];
      glm::vec3 n = (m.x * x12 + m.y * x20 + m.z * x01) * sign;
      const float len = glm::length(n);
      // A matrix that flattens the mesh can leave a normal of length 0, and dividing by it would
      // put NaN into the vertex buffer.
      n = len > 0 ? n / len : glm::vec3(0.f);
      const float v[kMergedFloats] = {
          p.x, p.y, p.z, n.x, n.y, n.z, r.color.x, r.color.y, r.color.z, r.color.w, r.emissive ? 1.f : 0.f};
      vertices.insert(vertices.end(), v, v + kMergedFloats);
    }
    indices.push_back(std::uint32_t(remap[i]));
  };
  // The visibility test runs before any corner is added, so a hidden face leaves no unused
  // vertices behind. It works on world positions, which is why all of them are computed up front.
  auto face = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    if (!StaticFaceShows(world[a], world[b], world[c], view)) return;
    corner(a);
    corner(b);
    corner(c);
  };
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint16_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    face(a, b, c);
    // Swapping the first two corners reverses the winding. GLES takes values that are not
    // interpolated from a triangle's last corner, so both copies take them from c. The reversed
    // copy goes through the visibility test on its own.
    if (TwoSided(r.kind)) face(b, a, c);  // the provoking corner stays last
  }
}
}  // namespace

// Looks a name up once per program and remembers the answer, including -1 for a uniform the
// program does not have. glUniform calls ignore location -1, so callers need not check. The cached
// locations belong to the current id and would be wrong after a relink.
int GlesRenderer::Program::U(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  const int loc = glGetUniformLocation(id, name);
  uniforms.emplace(name, loc);
  return loc;
}

// The guard puts back whatever Build binds, so creating a renderer does not disturb other users of
// the context. If a shader program fails, ready_ stays false and Draw only clears the target.
GlesRenderer::GlesRenderer(World& world, Presenter present) : world_(world), present_(std::move(present)) {
  GlStateGuard guard;
  ready_ = Build();
  CheckGlErrors("set-up");
}

// The GL context must still be current here. The glDelete calls for buffers, vertex arrays and
// textures ignore the name 0, so objects that were never made need no test.
GlesRenderer::~GlesRenderer() {
  for (auto& [id, gpu] : static_) FreeChunks(gpu);
  ReleaseKeptMap();
  for (Program* p :
       {&keptProgram_, &meshProgram_, &mergedProgram_, &skyProgram_, &stretchProgram_, &spriteSoft_, &spriteFlash_,
        &spriteSolid_, &spriteTextured_, &uiFlat_, &uiSprite_, &uiText_, &uiHole_, &uiField_, &uiFieldMeasured_})
    if (p->id) glDeleteProgram(p->id);
  for (MeshBuffer& m : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (GLuint b : {instanceVbo_, spriteVbo_, spriteIbo_, uiVbo_, uiIbo_}) glDeleteBuffers(1, &b);
  for (GLuint a : {emptyVao_, spriteVao_, uiVao_}) glDeleteVertexArrays(1, &a);
  // Images that could not be loaded are stored under their path with the id of the white texture,
  // so they are skipped and that texture is deleted once, below. Atlas pages are entries of this
  // map too and go with the rest.
  for (auto& [path, t] : textures_)
    if (t.id != white_.id) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_.id);
  ReleaseSceneTarget();
}

void GlesRenderer::SetSceneScale(float scale) {
  // The finite test has to come first: std::clamp hands NaN straight back, because every
  // comparison with it is false. The new scale takes effect in the next Draw, where
  // BindSceneTarget resizes the target.
  scale = std::isfinite(scale) ? std::clamp(scale, kMinSceneScale, 1.f) : 1.f;
  sceneScale_ = scale;
}

void GlesRenderer::ReleaseSceneTarget() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  // With the names back at 0, a second call deletes nothing and the next BindSceneTarget builds
  // everything afresh.
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  sceneTargetSize_ = {0, 0};
}

// Makes the target again only when the size differs from last time, then binds it. Storage from
// glTexStorage2D cannot be resized, so a new size means new objects. False tells Draw to use the
// full size instead.
bool GlesRenderer::BindSceneTarget(glm::ivec2 size) {
  if (!sceneFbo_ || sceneTargetSize_ != size) {
    ReleaseSceneTarget();
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
    SampleClamped(GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      ReleaseSceneTarget();
      // Logged once only, although every later frame with a reduced scale tries again, since
      // sceneFbo_ is back at 0.
      if (!reportedSceneTarget_) Log::Error("renderer: no framebuffer for the scaled scene; drawing it at full size");
      reportedSceneTarget_ = true;
      return false;
    }
    sceneTargetSize_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  return true;
}

// On failure p.id is left at 0, which the destructor takes as nothing to delete. Both stages are
// compiled before either is judged, so one run logs the errors of both.
bool GlesRenderer::BuildProgram(Program& p, const char* name, const char* vs, const char* fs) {
  auto compile = [&](GLenum type, const char* src) -> GLuint {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char info[2048] = {};
      glGetShaderInfoLog(s, sizeof info, nullptr, info);
      Log::Error(std::string("renderer: ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                 " shader failed to compile: " + info);
      glDeleteShader(s);
      return 0;
    }
    return s;
  };
  const GLuint v = compile(GL_VERTEX_SHADER, vs);
  const GLuint f = compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // Deleting an attached shader only marks it. GL frees it together with the program, so nothing
  // else has to remember these ids.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[2048] = {};
    glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
    Log::Error(std::string("renderer: ") + name + " program failed to link: " + info);
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  return true;
}

bool GlesRenderer::Build() {
  bool ok = BuildProgram(meshProgram_, "mesh", shaders::MeshVs(), shaders::kMeshFs);
  // The call stands to the left of && ok on purpose: each program is then built, and its errors
  // logged, even after an earlier one has failed. The other way round, the first failure would
  // hide all that follow.
  ok = BuildProgram(mergedProgram_, "merged mesh", shaders::MergedMeshVs(), shaders::kMeshFs) && ok;
  // These copies stay in main memory because RebuildChunk merges from them. Slot k is kind *
  // kDetailLevels + level, the same arithmetic used for meshes_ in DrawInstances.
  for (int k = 0; k < kDetailLevels * kPrimitiveKindCount; ++k)
    welded_[size_t(k)] = WeldPrimitive(PrimitiveKind(k / kDetailLevels), k % kDetailLevels);
  ok = BuildProgram(keptProgram_, "kept map", shaders::kKeptVs, shaders::kKeptFs) && ok;
  ok = BuildProgram(skyProgram_, "sky", shaders::kSkyVs, shaders::kSkyFs) && ok;
  ok = BuildProgram(stretchProgram_, "scene stretch", shaders::kStretchVs, shaders::kStretchFs) && ok;
  ok = BuildProgram(spriteSoft_, "soft sprite", shaders::kSpriteVs, shaders::kSpriteSoftFs) && ok;
  ok = BuildProgram(spriteFlash_, "flash sprite", shaders::kSpriteVs, shaders::kSpriteFlashFs) && ok;
  ok = BuildProgram(spriteSolid_, "solid sprite", shaders::kSpriteVs, shaders::kSpriteSolidFs) && ok;
  ok = BuildProgram(spriteTextured_, "textured sprite", shaders::kSpriteVs, shaders::kSpriteTexturedFs) && ok;
  ok = BuildProgram(uiFlat_, "ui untextured", shaders::kUiVs, shaders::kUiFlatFs) && ok;
  ok = BuildProgram(uiSprite_, "ui sprite", shaders::kUiVs, shaders::kUiSpriteFs) && ok;
  ok = BuildProgram(uiText_, "ui text", shaders::kUiVs, shaders::kUiTextFs) && ok;
  ok = BuildProgram(uiHole_, "ui mask", shaders::kUiVs, shaders::kUiHoleFs) && ok;
  ok = BuildProgram(uiField_, "ui distance-field text", shaders::kUiFieldVs, shaders::kUiFieldFs) && ok;
  ok = BuildProgram(uiFieldMeasured_, "ui measured distance-field text", shaders::kUiFieldVs,
                    shaders::kUiFieldMeasuredFs) &&
       ok;

  glGenBuffers(1, &instanceVbo_);
  for (int k = 0; k < kDetailLevels * kPrimitiveKindCount; ++k) {
    const IndexedMesh mesh = WeldPrimitive(PrimitiveKind(k / kDetailLevels), k % kDetailLevels);
    MeshBuffer& m = meshes_[size_t(k)];
    // Despite the name this holds the number of indices, which is the count that
    // glDrawElementsInstanced expects.
    m.vertexCount = int(mesh.indices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    std::vector<glm::vec3> vertices;  // position, normal
    for (size_t v = 0; v < mesh.positions.size(); ++v)
      vertices.insert(vertices.end(), {mesh.positions[v], mesh.normals[v]});
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(glm::vec3)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec3), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec3), reinterpret_cast<void*>(sizeof(glm::vec3)));
    glGenBuffers(1, &m.ibo);
    // An index buffer binding is recorded in the bound vertex array object, so drawing later needs
    // only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint16_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Per-instance attributes are just switched on here and made to advance once per instance.
    // DrawInstances sets their pointers, since these differ from group to group, so nothing may
    // draw from these arrays before it has done so.
    for (GLuint a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  // Bound for draws that read no vertex arrays at all: the sky grid and the single triangles that
  // cover the whole target.
  glGenVertexArrays(1, &emptyVao_);

  glGenVertexArrays(1, &spriteVao_);
  glBindVertexArray(spriteVao_);
  glGenBuffers(1, &spriteVbo_);
  glGenBuffers(1, &spriteIbo_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  // 11 floats make 44 bytes, and the attributes start at bytes 0, 12, 20 and 36.
  const GLsizei stride = kSpriteFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo_);  // written each frame

  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  // Position is read at offset 0, so it must stay the first member of UiGpuVertex. The other
  // offsets are taken from the struct and follow it when it changes.
  const GLsizei uiStride = sizeof(UiGpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(UiGpuVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(UiGpuVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, uiStride,
                        reinterpret_cast<void*>(offsetof(UiGpuVertex, outlineColor)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(UiGpuVertex, mode)));
  glBindVertexArray(0);

  const unsigned char whitePixel[4] = {255, 255, 255, 255};
  // TextureFor returns this pixel for an empty path and stores it for images that cannot be
  // loaded, so callers always have something to bind.
  white_.id = UploadTexture(1, 1, whitePixel);
  white_.width = white_.height = 1;
  return ok;
}

// Takes pixels with the top row first and puts them in place of whatever the path held. Since
// TextureFor looks in textures_ before it looks for a file, a texture given here wins over one on
// disk.
void GlesRenderer::SetTexture(const std::string& path, int width, int height, const unsigned char* rgba,
                              bool distanceInAlpha) {
  if (!rgba || width <= 0 || height <= 0) {
    Log::Error("renderer: texture \"" + path + "\" given without pixels; not replaced");
    return;
  }
  // This can be called outside Draw, where no GlStateGuard is active, so the binding it disturbs
  // is read here and put back by hand at the end.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  auto it = textures_.find(path);
  // An entry that failed to load shares the white texture's id. Deleting that would take the
  // texture away from every other user of it.
  if (it != textures_.end() && it->second.id != white_.id) glDeleteTextures(1, &it->second.id);
  std::vector<unsigned char> flipped = FlipRows(rgba, width, height);
  Texture& tex = textures_[path];
  tex = {UploadTexture(width, height, flipped.data()), width, height, distanceInAlpha, {}};
  // A packed image of the same size is replaced in place; otherwise it is packed
  // again on its next use (its old place is left unused).
  auto packed = uiAtlasEntries_.find(path);
  if (packed != uiAtlasEntries_.end() && packed->second.page >= 0 && packed->second.width == width &&
      packed->second.height == height) {
    UploadAtlasEntry(packed->second, flipped.data());
  } else {
    // Erasing the entry lets UiAtlasFor decide again. This also gives an image that had no place a
    // new chance if its replacement is small enough.
    if (packed != uiAtlasEntries_.end()) uiAtlasEntries_.erase(packed);
    // The copy waits in memory until the UI first uses the image, at which point UiAtlasFor
    // uploads it to a page and frees it. Images too big for the atlas keep none.
    if (FitsUiAtlas(width, height)) tex.pixels = std::move(flipped);
  }
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

// Failures are cached like successes, so a missing file is looked for and reported once per path
// rather than in every frame. SetTexture can still replace such an entry later.
const GlesRenderer::Texture& GlesRenderer::TextureFor(const std::string& path) {
  if (path.empty()) return white_;
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  // Missing images draw white once reported (by Resources, or here when unreadable).
  Texture tex = white_;
  if (auto file = world_.resources().ResolveImage(path)) {
    int w = 0, h = 0, comp = 0;
    // Asking for 4 channels makes the pixels RGBA whatever the file holds, while comp still
    // reports the file's own count. 2 and 4 are the layouts with an alpha channel; without one,
    // glyph distances are taken from red.
    if (unsigned char* pixels = stbi_load(file->string().c_str(), &w, &h, &comp, 4)) {
      std::vector<unsigned char> flipped = FlipRows(pixels, w, h);
      stbi_image_free(pixels);
      tex = {UploadTexture(w, h, flipped.data()), w, h, comp == 2 || comp == 4, {}};
      if (FitsUiAtlas(w, h)) tex.pixels = std::move(flipped);
    } else {
      Log::Error("renderer: image \"" + path + "\" could not be decoded: " + stbi_failure_reason());
    }
  }
  return textures_.emplace(path, tex).first->second;
}

// Finds the image's place in an atlas page, or packs it on first use. Images stand side by side on
// shelves, and a new shelf begins above the tallest image of the one before. The outcome is
// remembered either way, and callers test page >= 0. The path must not be empty, because
// TextureFor adds no entry for an empty one and the lookup after it relies on that entry.
const GlesRenderer::UiAtlasEntry& GlesRenderer::UiAtlasFor(const std::string& path) {
  auto found = uiAtlasEntries_.find(path);
  if (found != uiAtlasEntries_.end()) return found->second;
  UiAtlasEntry entry;
  TextureFor(path);
  // This reference is still used after a new page has been added to textures_ below, so the
  // container has to keep references valid when it grows.
  Texture& tex = textures_.find(path)->second;
  if (!tex.pixels.empty()) {
    const int w = tex.width + 2, h = tex.height + 2;  // with the border
    UiAtlasPage* page = uiAtlas_.empty() ? nullptr : &uiAtlas_.back();
    // The image does not fit in what is left of the shelf. The next shelf starts at the height of
    // the tallest image so far, border included: after images 22 and 34 pixels high, it lies 34
    // further up.
    if (page && page->shelfX + w > kUiAtlasSize) {
      page->shelfY += page->shelfHeight;
      page->shelfX = page->shelfHeight = 0;
    }
    // Only the newest page is tried. Room left on earlier pages stays unused, which keeps the
    // search trivial.
    if (page && page->shelfY + h > kUiAtlasSize) page = nullptr;
    if (!page && int(uiAtlas_.size()) < kUiAtlasPages) {
      const std::vector<unsigned char> clear(size_t(kUiAtlasSize) * kUiAtlasSize * 4, 0);
      UiAtlasPage made;
      // The page is entered in textures_ under an invented name, so a draw step can refer to it
      // like any image path and TextureFor finds it without a special case.
      made.name = "<ui atlas " + std::to_string(uiAtlas_.size()) + ">";
      textures_[made.name] = {
          UploadTexture(kUiAtlasSize, kUiAtlasSize, clear.data()), kUiAtlasSize, kUiAtlasSize, false, {}};
      uiAtlas_.push_back(std::move(made));
      page = &uiAtlas_.back();
    }
    if (page) {
      // The entry points at the image itself, one pixel in from the corner of the space it takes.
      // A 30 x 20 image takes 32 x 22 on the shelf, and its entry keeps 30 and 20.
      entry = {int(page - uiAtlas_.data()), page->shelfX + 1, page->shelfY + 1, tex.width, tex.height};
      page->shelfX += w;
      page->shelfHeight = std::max(page->shelfHeight, h);
      UploadAtlasEntry(entry, tex.pixels.data());
    }
    // Placed or not, the copy is needed no longer: an image left out stays out.
    std::vector<unsigned char>().swap(tex.pixels);
  }
  return uiAtlasEntries_.emplace(path, entry).first->second;
}

// Writes the image with a border that repeats its edge pixels, so linear filtering up to half a
// texel outside blends with the same colour and not with a neighbour. It leaves the page bound to
// the active unit.
void GlesRenderer::UploadAtlasEntry(const UiAtlasEntry& entry, const unsigned char* bottomUpRgba) {
  const int w = entry.width + 2, h = entry.height + 2;
  std::vector<unsigned char> bordered(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Clamping makes the border: for an image 3 wide, x runs from 0 to 4 and reads columns 0, 0,
      // 1, 2, 2.
      const int sx = std::clamp(x - 1, 0, entry.width - 1), sy = std::clamp(y - 1, 0, entry.height - 1);
      std::memcpy(&bordered[(size_t(y) * size_t(w) + size_t(x)) * 4],
                  bottomUpRgba + (size_t(sy) * size_t(entry.width) + size_t(sx)) * 4, 4);
    }
  glBindTexture(GL_TEXTURE_2D, textures_.find(uiAtlas_[size_t(entry.page)].name)->second.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, entry.x - 1, entry.y - 1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bordered.data());
}

// GL may hold several error flags at once and returns one per call, so the loop runs until none is
// left; otherwise a leftover would be blamed on the next place that asks. Each code is logged once
// in the renderer's lifetime, whatever the place.
void GlesRenderer::CheckGlErrors(const char* where) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (!reportedErrors_.insert(e).second) continue;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", e);
    Log::Error(std::string("renderer: ") + GlErrorName(e) + " (" + code + ") during " + where +
               "; further errors of this kind are not reported");
  }
}

// The frame is collected even in screenshot-only mode, where nothing is drawn or presented,
// because SaveScreenshot needs it afterwards.
void GlesRenderer::Render() {
  frame_.Clear();
  frame_.scene = SceneView{};
  if (source_)
    source_(world_, frame_);
  else
    CollectScene(world_, frame_);
  if (uiSource_) uiSource_(world_, frame_.ui);
  const glm::ivec2 size = world_.input().screenSize();
  if (!drawOnlyForScreenshots_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Draw(frame_, size);
  }
  // Swapping keeps the finished frame for SaveScreenshot and hands the older one's memory to the
  // next frame, so neither is copied.
  std::swap(frame_, last_);
  lastSize_ = size;
  hasLast_ = true;
  if (present_ && !drawOnlyForScreenshots_) present_();
}

// Draws into whichever framebuffer is bound for drawing when it is called; Render and
// SaveScreenshot bind the default one first. The guard puts that binding back on every way out
// after it is made.
void GlesRenderer::Draw(const FrameData& frame, glm::ivec2 size) {
  stats_ = {};
  if (size.x <= 0 || size.y <= 0) return;
  // Errors left by other code are named as theirs, not blamed on the frame.
  CheckGlErrors("GL calls made before the frame");
  GlStateGuard guard;
  // Has to be read before BindSceneTarget changes the binding: this is where the stretched scene
  // and the UI must end up.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const SceneView& view = frame.scene;
  // A lower scene scale draws the 3D view into a smaller target and stretches it
  // over the screen; the UI keeps full resolution on top.
  glm::ivec2 sceneSize = size;
  bool scaled = false;
  if (ready_ && view.hasCamera && sceneScale_ < 1.f) {
    // A 1280 x 720 screen at a scale of 0.5 gives 640 x 360. The lower limit of 1 keeps a very
    // thin window from rounding down to a target with no pixels.
    sceneSize = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(size) * sceneScale_)));
    scaled = BindSceneTarget(sceneSize);
    if (!scaled) sceneSize = size;
  }
  glViewport(0, 0, sceneSize.x, sceneSize.y);
  // glClear obeys both the scissor rectangle and the depth mask. Left as another user of the
  // context set them, they could keep part of the target, or its depth, from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // The clear colour has to equal the bottom colour of the sky, since DrawSky leaves out rows that
  // would show nothing else.
  const glm::vec3 clear = view.hasCamera ? view.skyBottom : view.clearColor;
  glClearColor(clear.x, clear.y, clear.z, 1.f);
  glClearDepthf(1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ready_) return;

  if (view.hasCamera) {
    const glm::mat4 viewProj = view.projection * view.view;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a fragment exactly at the cleared depth of 1 pass, which LESS would refuse.
    glDepthFunc(GL_LEQUAL);
    // The order of these calls matters. The batch update fills staticAsInstances_ for DrawMeshes
    // and moves the stamp that DrawKeptMap checks. The kept image overwrites colour and depth, so
    // it must come before the meshes. Sprites come last because they blend over what is there and
    // write no depth.
    UpdateStaticBatches(frame, sceneSize);
    const bool kept = DrawKeptMap(frame, sceneSize);
    DrawMeshes(frame, viewProj, sceneSize, !kept);
    if (!kept) DrawSky(view, viewProj, {shaders::kSkyColumns, shaders::kSkyRows});
    DrawSprites(frame, viewProj, sceneSize);
  }
  if (scaled) {
    // Stretched with a textured triangle rather than a blit: software GL blits
    // pixel by pixel, and its rasteriser is many times faster. The UI draws
    // without depth, so the target's depth buffer needs no clear.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    // The viewport still has the smaller scene size at this point. The triangle and the UI after
    // it both need the whole screen.
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(stretchProgram_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glUniform1i(stretchProgram_.U("uScene"), 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  DrawUi(frame.ui, size);
  CheckGlErrors("drawing");
}

// Leaves the program in use, so callers can draw right after it. The light direction must not be
// zero, because normalising divides by its length.
void GlesRenderer::SetSceneUniforms(Program& p, const SceneView& view, const glm::mat4& viewProj) {
  glUseProgram(p.id);
  glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(p.U("uEye"), 1, glm::value_ptr(view.eye));
  const glm::vec3 light = glm::normalize(view.lightDirection);
  glUniform3fv(p.U("uLightDir"), 1, glm::value_ptr(light));
  glUniform3fv(p.U("uLightColor"), 1, glm::value_ptr(view.lightColor));
  glUniform3fv(p.U("uAmbient"), 1, glm::value_ptr(view.ambient));
  glUniform3fv(p.U("uFogColor"), 1, glm::value_ptr(view.fogColor));
  // The shader gets the start and the inverse of the range: fog from 20 to 120 is sent as 20 and
  // 0.01. An empty or reversed range sends 0 rather than dividing by it.
  const float fogRange = view.fogEnd - view.fogStart;
  glUniform2f(p.U("uFog"), view.fogStart, fogRange > 0 ? 1.f / fogRange : 0.f);
}

// Gives each set its chunks on first sight, marks for rebuilding those that no longer fit the view
// or have lost a mesh, rebuilds them, and finally drops sets that nobody owns any more. Meshes
// that came back to life are collected in staticAsInstances_, which is emptied at the start of
// every call.
void GlesRenderer::UpdateStaticBatches(const FrameData& frame, glm::ivec2 size) {
  staticAsInstances_.clear();
  const ScreenMeasure measure = ScreenMeasure::For(frame.scene, size);
  StaticView view{measure.eye, measure.pixelsPerUnit};
  for (const StaticBatchDraw& d : frame.staticBatches) {
    if (!d.set) continue;
    const StaticMeshSet& set = *d.set;
    auto [it, added] = static_.try_emplace(set.id);
    StaticGpu& gpu = it->second;
    // gpu.set is a weak reference, so it does not keep a set alive, and an expired one compares
    // unequal to the live set in the frame.
    if (!added && gpu.set.lock() != d.set) {
      // The same id on another set (made elsewhere than a StaticBatch): start over.
      FreeChunks(gpu);
      gpu = StaticGpu{};
      added = true;
    }
    if (added) {
      ++staticStamp_;
      gpu.set = d.set;
      gpu.excluded.assign(set.meshes.size(), 0);
      gpu.chunkOf.assign(set.meshes.size(), 0);
      std::map<std::pair<int, int>, std::uint32_t> cells;
      std::optional<std::uint32_t> planes;
      for (std::uint32_t i = 0; i < set.meshes.size(); ++i) {
        const StaticMeshRecord& r = set.meshes[i];
        std::uint32_t c;
        if (r.kind == PrimitiveKind::Plane) {
          // All planes share a single chunk flagged last, which DrawMergedChunks draws in a
          // separate pass after the other meshes. The chunk is made only when the set has a plane.
          if (!planes) {
            planes = std::uint32_t(gpu.chunks.size());
            gpu.chunks.emplace_back().last = true;
          }
          c = *planes;
        } else {
          // floor keeps the cells around zero apart: x = -3 gives cell -1 and x = 3 gives cell 0,
          // while a bare cast to int would put both in 0 and make that cell twice as wide.
          const std::pair<int, int> cell{int(std::floor(r.world[3].x / kChunkCell)),
                                         int(std::floor(r.world[3].z / kChunkCell))};
          auto [cellIt, fresh] = cells.try_emplace(cell, std::uint32_t(gpu.chunks.size()));
          // The cell was given the current number of chunks as its index, so exactly one chunk has
          // to be added here to match it.
          if (fresh) gpu.chunks.emplace_back();
          c = cellIt->second;
        }
        gpu.chunkOf[i] = c;
        gpu.chunks[c].members.push_back(i);
      }
      // Takes a box around the members' spheres, then a sphere around that box. All members count,
      // including any left out later, so the bounds stay valid without being recomputed when
      // meshes disappear.
      for (MergedChunk& c : gpu.chunks) {
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (std::uint32_t i : c.members) {
          const glm::vec3 centre(set.meshes[i].world[3]);
          const float radius = BoundingRadius(set.meshes[i].kind, set.meshes[i].world);
          lo = glm::min(lo, centre - radius);
          hi = glm::max(hi, centre + radius);
        }
        c.center = (lo + hi) * 0.5f;
        c.radius = glm::length(hi - lo) * 0.5f;
      }
    }
    // Made for another eye or scale: every chunk again, for this one.
    if (glm::length(view.eye - gpu.view.eye) > gpu.view.slack ||
        std::abs(view.pixelsPerUnit - gpu.view.pixelsPerUnit) > 0.01f * view.pixelsPerUnit) {
      // Detail and hidden faces were chosen for the stored view. It is replaced only when the eye
      // has moved beyond the slack or the scale has changed by over 1 percent (more than 6 at 600
      // pixels per unit), so small camera movements cause no rebuild.
      gpu.view = view;
      for (MergedChunk& c : gpu.chunks) c.dirty = true;
    }
    // A mesh leaves its chunk the first time it is not live, at the price of one rebuild. If it
    // becomes live again, it is drawn as an instance from then on and the chunk stays as it is, so
    // a mesh that blinks does not force a rebuild each time. d.live needs an entry for every mesh
    // of the set.
    for (std::uint32_t i = 0; i < set.meshes.size(); ++i) {
      if (!d.live[i]) {
        if (!gpu.excluded[i]) {
          gpu.excluded[i] = 1;
          gpu.chunks[gpu.chunkOf[i]].dirty = true;
        }
      } else if (gpu.excluded[i]) {
        const StaticMeshRecord& r = set.meshes[i];
        staticAsInstances_.push_back({r.kind, r.world, r.color, r.emissive});
      }
    }
    for (MergedChunk& c : gpu.chunks)
      if (c.dirty) RebuildChunk(set, gpu, c);
  }
  // Sets no frame holds any more (their batch or map is gone) free their buffers.
  for (auto it = static_.begin(); it != static_.end();) {
    if (!it->second.set.expired()) {
      ++it;
      continue;
    }
    FreeChunks(it->second);
    // erase returns the following iterator, so the loop advances only in the branch that keeps the
    // entry.
    it = static_.erase(it);
  }
}

void GlesRenderer::FreeChunks(StaticGpu& gpu) {
  // Moving the stamp makes KeptMapServes refuse an image that was drawn from these chunks.
  ++staticStamp_;
  for (MergedChunk& c : gpu.chunks) {
    glDeleteBuffers(1, &c.vbo);
    glDeleteBuffers(1, &c.ibo);
    glDeleteVertexArrays(1, &c.vao);
  }
  gpu.chunks.clear();
}

// Merges the members that remain into the shared scratch vectors and uploads them into the chunk's
// own buffers. A chunk may end up with no indices, which DrawMergedChunks skips.
void GlesRenderer::RebuildChunk(const StaticMeshSet& set, const StaticGpu& gpu, MergedChunk& chunk) {
  chunk.dirty = false;
  ++staticStamp_;
  mergedVertices_.clear();
  mergedIndices_.clear();
  chunk.liveCount = 0;
  ++stats_.staticRebuilds;
  for (std::uint32_t i : chunk.members) {
    if (gpu.excluded[i]) continue;
    const StaticMeshRecord& r = set.meshes[i];
    const int detail = StaticRecordDetail(r, gpu.view);
    // A negative detail leaves the record out for this view. It is not marked as excluded, so a
    // rebuild for another view can bring it back.
    if (detail < 0) continue;
    AppendMerged(welded_[size_t(int(r.kind) * kDetailLevels + detail)], r, gpu.view, mergedVertices_, mergedIndices_,
                 mergedRemap_, mergedWorld_);
    ++chunk.liveCount;
  }
  chunk.indexCount = int(mergedIndices_.size());
  if (!chunk.vao) {
    glGenVertexArrays(1, &chunk.vao);
    glGenBuffers(1, &chunk.vbo);
    glGenBuffers(1, &chunk.ibo);
    glBindVertexArray(chunk.vao);
    glBindBuffer(GL_ARRAY_BUFFER, chunk.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, chunk.ibo);
    const GLsizei stride = kMergedFloats * sizeof(float);
    // Locations 0: position, 1: normal, 2: colour, 3: emissive.
    static constexpr int kSizes[4] = {3, 3, 4, 1}, kOffsets[4] = {0, 3, 6, 10};
    for (GLuint a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, kSizes[a], GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(size_t(kOffsets[a]) * sizeof(float)));
    }
  } else {
    // Binding the vertex array also brings back the chunk's index buffer. Without it, the index
    // upload below would write into the buffer of whichever vertex array was bound before.
    glBindVertexArray(chunk.vao);
    glBindBuffer(GL_ARRAY_BUFFER, chunk.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mergedVertices_.size() * sizeof(float)), mergedVertices_.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mergedIndices_.size() * sizeof(std::uint32_t)),
               mergedIndices_.data(), GL_STATIC_DRAW);
}

// Draws either the ordinary chunks or, with last set, the ones holding planes. Splitting the two
// lets DrawMeshes put the instanced meshes in between.
void GlesRenderer::DrawMergedChunks(const FrameData& frame, const glm::mat4& viewProj, bool last) {
  const SceneView& view = frame.scene;
  const std::array<glm::vec4, 6> planes = FrustumPlanes(viewProj);
  // The third column of the inverse view matrix is the camera's z axis in world space, taken here
  // as the direction in which depth grows.
  const glm::vec3 forward = glm::vec3(glm::inverse(view.view)[2]);
  std::vector<std::pair<float, const MergedChunk*>> order;
  for (const StaticBatchDraw& d : frame.staticBatches) {
    // A batch without a set, or with one that UpdateStaticBatches has not seen, is passed over.
    // static_ does not change in this function, so the chunk pointers collected in order stay
    // valid.
    auto it = d.set ? static_.find(d.set->id) : static_.end();
    if (it == static_.end()) continue;
    for (const MergedChunk& c : it->second.chunks) {
      if (c.last != last || c.indexCount == 0) continue;
      if (!SphereInFrustum(planes, c.center, c.radius)) continue;
      // Nearest first, by the chunk's nearest point along the view.
      order.push_back({glm::dot(c.center - view.eye, forward) - c.radius, &c});
    }
  }
  if (order.empty()) return;
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  SetSceneUniforms(mergedProgram_, view, viewProj);
  glEnable(GL_CULL_FACE);
  // Culling works for two-sided kinds as well, because AppendMerged gave them reversed faces. The
  // winding must match the one in DrawInstances, as both draw the same primitive meshes.
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  for (const auto& [depth, c] : order) {
    glBindVertexArray(c->vao);
    glDrawElements(GL_TRIANGLES, c->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.staticChunks;
    stats_.staticMeshes += c->liveCount;
  }
  glDisable(GL_CULL_FACE);
}

// map is false when the kept image already shows the merged chunks. The instances are still drawn
// then, including static meshes that came back to life, which are in no chunk.
void GlesRenderer::DrawMeshes(const FrameData& frame, const glm::mat4& viewProj, glm::ivec2 size, bool map) {
  const SceneView& view = frame.scene;
  if (map) DrawMergedChunks(frame, viewProj, false);
  const std::vector<MeshDraw>* meshes = &frame.meshes;
  if (!staticAsInstances_.empty()) {
    // The frame is const and is kept for screenshots, so the additions go into a copy. Frames
    // without returned meshes skip the copying.
    combinedMeshes_ = frame.meshes;
    combinedMeshes_.insert(combinedMeshes_.end(), staticAsInstances_.begin(), staticAsInstances_.end());
    meshes = &combinedMeshes_;
  }
  DrawInstances(*meshes, view, viewProj, size);
  if (map) DrawMergedChunks(frame, viewProj, true);
}

// Sorts the visible meshes so that those sharing a mesh and detail level stand together, uploads
// one instance array for all, and issues one instanced draw per run.
void GlesRenderer::DrawInstances(const std::vector<MeshDraw>& meshes, const SceneView& view, const glm::mat4& viewProj,
                                 glm::ivec2 size) {
  if (meshes.empty()) return;
  // Grouped by mesh, nearest first inside a group: early depth rejection then saves
  // most of the fill behind the first surfaces.
  std::vector<std::pair<float, std::uint32_t>> order;
  // Indexed by the mesh's place in the input, not by draw order, so it is read through
  // order[i].second. The slot is stored in a byte, which limits kinds times detail levels to 256.
  meshSlots_.resize(meshes.size());
  const ScreenMeasure measure = ScreenMeasure::For(view, size);
  order.reserve(meshes.size());
  const std::array<glm::vec4, 6> planes = FrustumPlanes(viewProj);
  for (std::uint32_t i = 0; i < meshes.size(); ++i) {
    const MeshDraw& m = meshes[i];
    // Vertex work runs on one thread in software GL: skip what cannot be seen.
    if (!InFrustum(planes, m)) {
      ++stats_.culled;
      continue;
    }
    const glm::vec3 centre(m.world[3]);
    const float depth = measure.Depth(centre);
    // Round primitives whose girth is a few pixels across show no more than a
    // coarser mesh's sides.
    const int slot = int(m.kind) * kDetailLevels + RoundDetail(m.kind, m.world, measure.ScaleAt(centre));
    meshSlots_[i] = std::uint8_t(slot);
    // Planes are big and behind everything they carry: draw them last.
    const float key = float(slot + (m.kind == PrimitiveKind::Plane ? 100 : 0)) * 1e6f + depth;
    order.push_back({key, i});
  }
  std::sort(order.begin(), order.end());
  scratch_.resize(order.size() * kInstanceFloats);
  for (size_t i = 0; i < order.size(); ++i) {
    const MeshDraw& m = meshes[order[i].second];
    std::memcpy(&scratch_[i * kInstanceFloats], glm::value_ptr(m.world), 16 * sizeof(float));
    float* inst = &scratch_[i * kInstanceFloats];
    std::memcpy(inst + 16, glm::value_ptr(m.color), 4 * sizeof(float));
    inst[20] = m.emissive ? 1.f : 0.f;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Passing null first gives the buffer fresh storage, so the driver need not wait for earlier
  // draws that still read the old contents before the new data is copied in.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data());

  SetSceneUniforms(meshProgram_, view, viewProj);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our triangles turn clockwise on screen when they face the camera

  // Walks the sorted list in runs of equal slot, each run becoming one draw call.
  size_t start = 0;
  while (start < order.size()) {
    const int slot = meshSlots_[order[start].second];
    const PrimitiveKind kind = meshes[order[start].second].kind;
    size_t end = start;
    while (end < order.size() && meshSlots_[order[end].second] == slot) ++end;
    const MeshBuffer& mesh = meshes_[size_t(slot)];
    glBindVertexArray(mesh.vao);
    // glVertexAttribPointer records the array buffer bound at the time of the call, so this must
    // come first. GLES 3.0 cannot start a draw at a given instance, so the pointers are moved
    // instead: a run starting at instance 10 begins at byte 10 * 21 * 4 = 840.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    // Locations 2..5: the world matrix's columns, 6: colour, 7: emissive.
    for (GLuint a = 0; a < 6; ++a)
      glVertexAttribPointer(2 + a, a < 5 ? 4 : 1, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>((start * kInstanceFloats + a * 4) * sizeof(float)));
    // Planes and quads are seen from both sides.
    const bool twoSided = kind == PrimitiveKind::Plane || kind == PrimitiveKind::Quad;
    if (twoSided) glDisable(GL_CULL_FACE);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.vertexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(end - start));
    if (twoSided) glEnable(GL_CULL_FACE);
    ++stats_.drawCalls;
    start = end;
  }
  stats_.meshInstances = int(order.size());
  glDisable(GL_CULL_FACE);
}

namespace {

constexpr float kKeptEyeSlack = 1e-4f;  // world units: the reprojection assumes one eye
// Image pixels per screen pixel along each axis at the view's centre (more toward its
// edges, where a turned view's pixels land).
constexpr float kKeptDensity = 1.f;
// Past this many pixels (colour and depth: 8 bytes each) the map is drawn directly.
constexpr double kKeptMaxPixels = 12e6;
// An image that served at least this many frames is made again at once when it no
// longer serves; a younger one waits for the view to hold still for a frame.
constexpr int kKeptSettleFrames = 30;

// The rotation of the view is left out deliberately, since turning is exactly what KeptHomography
// corrects. Everything else that colours the picture has to match exactly, and the eye to within
// the slack.
bool SameLook(const SceneView& a, const SceneView& b) {
  return glm::length(a.eye - b.eye) <= kKeptEyeSlack && a.projection == b.projection &&
         a.lightDirection == b.lightDirection && a.lightColor == b.lightColor && a.ambient == b.ambient &&
         a.fogColor == b.fogColor && a.fogStart == b.fogStart && a.fogEnd == b.fogEnd && a.skyTop == b.skyTop &&
         a.skyHorizon == b.skyHorizon && a.skyBottom == b.skyBottom;
}

// Projections whose clip w is the depth along the view (camera z, or -z for a camera
// looking along -z: the sign is p[2][3]) and whose x and y do not mix: what the kept
// image's reprojection handles.
bool PlainPerspective(const glm::mat4& p) {
  // GLM indexes column first, so p[2][0] and p[2][1] are the terms that shift the frustum
  // sideways. They are not tested: off-centre projections are allowed, and MakeKeptMap produces
  // one.
  return p[0][1] == 0.f && p[0][2] == 0.f && p[0][3] == 0.f && p[1][0] == 0.f && p[1][2] == 0.f && p[1][3] == 0.f &&
         std::abs(p[2][3]) == 1.f && p[3][0] == 0.f && p[3][1] == 0.f && p[3][3] == 0.f && p[0][0] > 0.f &&
         p[1][1] > 0.f;
}

// Normalised device (x, y, 1) to the camera-space ray through it at depth 1.
glm::mat3 RaysOf(const glm::mat4& p) {
  // Solves x = (p00 * X + p20 * Z) / (w * Z) at depth w * Z = 1, where Z equals w because w is 1
  // or -1. With p00 = 2 and no shift, the right edge x = 1 gives X = 0.5.
  const float w = p[2][3];
  glm::mat3 m(0.f);
  m[0][0] = 1.f / p[0][0];
  m[1][1] = 1.f / p[1][1];
  m[2] = glm::vec3(-w * p[2][0] / p[0][0], -w * p[2][1] / p[1][1], w);
  return m;
}

// A camera-space direction to clip (x, y, w).
glm::mat3 ClipOf(const glm::mat4& p) {
  // Keeps the x, y and w rows and leaves out depth and translation, which a direction does not
  // need. For one and the same projection it undoes RaysOf.
  glm::mat3 m(0.f);
  m[0][0] = p[0][0];
  m[1][1] = p[1][1];
  m[2] = glm::vec3(p[2][0], p[2][1], p[2][3]);
  return m;
}

}  // namespace

// Sets how far the camera may turn to either side before a new image is needed. Values that are
// not finite become 0 and the rest are held to between 0 and 45 degrees. The current image was
// sized for the old range, so it is discarded.
void GlesRenderer::SetKeptMapTurn(float yawDegrees, float pitchDegrees) {
  auto clean = [](float d) { return std::isfinite(d) ? std::clamp(d, 0.f, 45.f) : 0.f; };
  keptYaw_ = clean(yawDegrees);
  keptPitch_ = clean(pitchDegrees);
  kept_.valid = false;
}

void GlesRenderer::ReleaseKeptMap() {
  if (kept_.fbo) glDeleteFramebuffers(1, &kept_.fbo);
  if (kept_.color) glDeleteTextures(1, &kept_.color);
  if (kept_.depth) glDeleteTextures(1, &kept_.depth);
  // Resets the size, the use count and the valid flag along with the names, so the next image
  // starts from nothing.
  kept_ = KeptMap{};
}

// Reads from right to left: a screen point becomes a ray of the current camera, then a world
// direction, then a direction of the image's camera, then a position in the image. Only rotations
// take part, so it is exact only while both share one eye.
glm::mat3 GlesRenderer::KeptHomography(const SceneView& view) const {
  return ClipOf(kept_.projection) * glm::mat3(kept_.view) * glm::inverse(glm::mat3(view.view)) *
         RaysOf(view.projection);
}

// Decides whether the image still holds everything this view would show. The cheap comparisons
// come first, then the sets in their order, then the screen corners.
bool GlesRenderer::KeptMapServes(const FrameData& frame, glm::ivec2 size) const {
  if (!kept_.valid || kept_.sceneSize != size || kept_.stamp != staticStamp_ || !SameLook(kept_.scene, frame.scene))
    return false;
  size_t n = 0;
  for (const StaticBatchDraw& d : frame.staticBatches) {
    if (!d.set) continue;
    if (n >= kept_.sets.size() || kept_.sets[n] != d.set->id) return false;
    ++n;
  }
  // Catches a frame with fewer sets than the image was made from; the loop alone would accept any
  // leading part of the list.
  if (n != kept_.sets.size()) return false;
  // The screen's corners inside the image, a texel in from its edge for the filter;
  // the image of the convex screen is then inside too.
  const glm::mat3 h = KeptHomography(frame.scene);
  // The image spans 2 units, so one texel is 2 / size: an image 2000 wide allows positions up to
  // 0.999.
  const glm::vec2 limit = glm::vec2(1.f) - 2.f / glm::vec2(kept_.size);
  for (float x : {-1.f, 1.f})
    for (float y : {-1.f, 1.f}) {
      const glm::vec3 c = h * glm::vec3(x, y, 1.f);
      // A corner that points sideways or backwards from the image's camera has no place in the
      // image. Writing the test as a negation makes NaN fail too.
      if (!(c.z > 1e-4f)) return false;
      const glm::vec2 ndc = glm::vec2(c) / c.z;
      if (std::abs(ndc.x) > limit.x || std::abs(ndc.y) > limit.y) return false;
    }
  return true;
}

// Renders the merged chunks and the sky into an image wider than the screen, from which
// DrawKeptMap can serve turned views. A false return leaves no valid image, and the caller draws
// the map directly. The function puts back the framebuffer and viewport it found, but not the
// program or texture bindings.
bool GlesRenderer::MakeKeptMap(const FrameData& frame, glm::ivec2 size) {
  const SceneView& view = frame.scene;
  kept_.valid = false;
  if (!PlainPerspective(view.projection)) return false;
  // The image looks the way this view does; its frustum is widened off-centre to
  // hold every corner ray of every view turned within the range.
  const glm::mat3 toCamera(view.view);
  const glm::mat3 toWorld = glm::inverse(toCamera);
  const glm::mat3 rays = RaysOf(view.projection);
  const float w = view.projection[2][3];
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  constexpr int kSteps = 8;  // the corners sweep curves between the range's ends
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      // With 8 steps the factor runs from -1 to 1 in quarters, so a range of 20 degrees is sampled
      // at -20, -15, -10 and so on up to 20.
      const float yaw = glm::radians(keptYaw_ * (2.f * float(i) / kSteps - 1.f));
      const float pitch = glm::radians(keptPitch_ * (2.f * float(j) / kSteps - 1.f));
      // From right to left, the ray is pitched about the camera's own x axis, taken into the
      // world, turned about the world's vertical axis and brought back into the image's camera.
      const glm::mat3 turned = toCamera * glm::mat3(glm::rotate(glm::mat4(1.f), yaw, glm::vec3(0, 1, 0))) * toWorld *
                               glm::mat3(glm::rotate(glm::mat4(1.f), pitch, glm::vec3(1, 0, 0))) * rays;
      for (float x : {-1.f, 1.f})
        for (float y : {-1.f, 1.f}) {
          const glm::vec3 d = turned * glm::vec3(x, y, 1.f);
          // w * d.z is the ray's depth along the image's view direction. As it nears zero, the
          // point where the ray meets the image plane runs off to infinity.
          if (!(w * d.z > 0.05f)) return false;  // too wide for one flat image
          lo = glm::min(lo, glm::vec2(d) / (w * d.z));
          hi = glm::max(hi, glm::vec2(d) / (w * d.z));
        }
    }
  // Texels per unit on a plane at depth 1: with 1920 pixels and a projection factor of 1, half the
  // screen covers one unit, which gives 960. The next lines add a margin of two texels, since
  // KeptMapServes refuses corners within one texel of the edge.
  const glm::vec2 texelsPerUnit =
      kKeptDensity * glm::vec2(size) * 0.5f * glm::vec2(view.projection[0][0], view.projection[1][1]);
  lo -= 2.f / texelsPerUnit;
  hi += 2.f / texelsPerUnit;
  // Widened by whole cells of the sky's grid, so the image's sky is the grid this view
  // draws when it is not turned (the gradient is coloured per vertex and bends at the
  // horizon): its rows, and columns a quarter as wide (the gradient is smooth across;
  // whole columns would widen the image by up to a tenth).
  const glm::vec2 lo0 = glm::vec2(rays * glm::vec3(-1.f, -1.f, 1.f)), hi0 = glm::vec2(rays * glm::vec3(1.f, 1.f, 1.f));
  const glm::ivec2 viewGrid(shaders::kSkyColumns * 4, shaders::kSkyRows);
  const glm::vec2 cell = (hi0 - lo0) / glm::vec2(viewGrid);
  // Counts the whole cells needed on each side. With cells 0.1 wide and 0.25 to add, that is 3
  // cells, so the edge moves by 0.3 and the extra grid line still falls on the image's border.
  const glm::vec2 below = glm::ceil(glm::max(lo0 - lo, 0.f) / cell), above = glm::ceil(glm::max(hi - hi0, 0.f) / cell);
  lo = lo0 - below * cell;
  hi = hi0 + above * cell;
  const glm::ivec2 skyGrid = viewGrid + glm::ivec2(below + above);
  const glm::ivec2 imageSize = glm::ivec2(glm::ceil((hi - lo) * texelsPerUnit));
  GLint maxTexture = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  // The image has to fit both as a texture and as a viewport. The pixel count is multiplied as
  // double so that two large sides cannot overflow an int.
  if (imageSize.x > std::min(maxTexture, maxViewport[0]) || imageSize.y > std::min(maxTexture, maxViewport[1]) ||
      double(imageSize.x) * double(imageSize.y) > kKeptMaxPixels) {
    if (!reportedKeptMap_)
      Log::Warn("renderer: the kept map would be " + std::to_string(imageSize.x) + " x " + std::to_string(imageSize.y) +
                " pixels, over its limit; the map is drawn directly");
    reportedKeptMap_ = true;
    return false;
  }
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  // An image of the same size is drawn over in place, which saves creating the textures anew each
  // time the view is remade.
  if (!kept_.fbo || kept_.size != imageSize) {
    ReleaseKeptMap();
    glGenFramebuffers(1, &kept_.fbo);
    glGenTextures(1, &kept_.color);
    glGenTextures(1, &kept_.depth);
    glBindTexture(GL_TEXTURE_2D, kept_.color);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, imageSize.x, imageSize.y);
    SampleClamped(GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, kept_.depth);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, imageSize.x, imageSize.y);
    // Linear filtering of depth textures is not supported in GLES 3 without a compare mode, and a
    // mix of two depths would lie on neither surface.
    SampleClamped(GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, kept_.depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      ReleaseKeptMap();
      glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
      if (!reportedKeptMap_) Log::Warn("renderer: no framebuffer for the kept map; the map is drawn directly");
      reportedKeptMap_ = true;
      // Stops DrawKeptMap from trying again in later frames. Being over the pixel limit does not
      // set this, because another screen size or turn range may fit.
      keptMapUnsupported_ = true;
      return false;
    }
    kept_.size = imageSize;
    Log::Debug("renderer: the map is kept as a " + std::to_string(imageSize.x) + " x " + std::to_string(imageSize.y) +
               " image");
  }
  kept_.view = view.view;
  kept_.projection = view.projection;
  // Maps lo to -1 and hi to 1 on the plane at depth 1: for lo = -1 and hi = 3 the factor is 0.5
  // and the shift -0.5, so 3 becomes 1.5 - 0.5 = 1. The terms for z are untouched, so the image's
  // depths follow the same curve as the screen's.
  kept_.projection[0][0] = 2.f / (hi.x - lo.x);
  kept_.projection[2][0] = -w * (hi.x + lo.x) / (hi.x - lo.x);
  kept_.projection[1][1] = 2.f / (hi.y - lo.y);
  kept_.projection[2][1] = -w * (hi.y + lo.y) / (hi.y - lo.y);
  const glm::mat4 viewProj = kept_.projection * kept_.view;

  glBindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
  glViewport(0, 0, imageSize.x, imageSize.y);
  glClearColor(view.skyBottom.x, view.skyBottom.y, view.skyBottom.z, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The count of meshes drawn into the image is set aside and taken back out of the statistics,
  // because DrawKeptMap adds it in each frame the image is shown, this one included.
  const int meshesBefore = stats_.staticMeshes;
  DrawMergedChunks(frame, viewProj, false);
  DrawMergedChunks(frame, viewProj, true);
  DrawSky(view, viewProj, skyGrid);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  glViewport(0, 0, size.x, size.y);

  kept_.scene = view;
  kept_.sceneSize = size;
  // Taken together with the look, the size and the list of sets, this is what KeptMapServes
  // compares. valid is set last, once all of them describe the new image.
  kept_.stamp = staticStamp_;
  kept_.sets.clear();
  for (const StaticBatchDraw& d : frame.staticBatches)
    if (d.set) kept_.sets.push_back(d.set->id);
  kept_.staticMeshes = stats_.staticMeshes - meshesBefore;
  stats_.staticMeshes = meshesBefore;
  kept_.uses = 0;
  kept_.valid = true;
  return true;
}

// Returns true once the map and the sky are on the target, colour and depth both, so that Draw
// leaves them out. It makes a new image first if the old one no longer serves and the cost seems
// worthwhile.
bool GlesRenderer::DrawKeptMap(const FrameData& frame, glm::ivec2 size) {
  const SceneView& view = frame.scene;
  // The previous view is updated before any early return, so stillness is judged between
  // consecutive frames even while the map is being drawn directly.
  const bool still = view.view == previousView_;
  previousView_ = view.view;
  // Without a batch there is only the sky to keep, which is cheap to draw.
  if (!keptMapAllowed_ || keptMapUnsupported_ || frame.staticBatches.empty()) return false;
  bool made = false;
  if (!KeptMapServes(frame, size)) {
    // A camera that keeps moving would need a new image every frame: wait for it to
    // hold still, unless the last image served long enough to be worth it.
    const bool worth = kept_.fbo == 0 || kept_.uses >= kKeptSettleFrames || still || drawOnlyForScreenshots_;
    if (!worth || !MakeKeptMap(frame, size)) return false;
    made = true;
  }
  glUseProgram(keptProgram_.id);
  const glm::mat3 h = KeptHomography(view);
  glUniformMatrix3fv(keptProgram_.U("uH"), 1, GL_FALSE, glm::value_ptr(h));
  // Window depth at distance d along the view is uK + 0.5 * p[3][2] / d, so uK is the part that
  // does not depend on distance. For a usual projection with near 1 and far 101 it is 1.01. A
  // turned view changes d, and with uK known only the remainder has to be rescaled.
  glUniform1f(keptProgram_.U("uK"), 0.5f * (1.f + view.projection[2][3] * view.projection[2][2]));
  glUniform1i(keptProgram_.U("uColor"), 0);
  glUniform1i(keptProgram_.U("uDepth"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, kept_.depth);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, kept_.color);
  glDisable(GL_CULL_FACE);
  // Switching the depth test off would not do, because that also stops depth writes, and the
  // meshes drawn next have to be hidden behind the map.
  glDepthFunc(GL_ALWAYS);  // it covers every pixel, so nothing is there yet to test against
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthFunc(GL_LEQUAL);
  ++stats_.drawCalls;
  ++kept_.uses;
  // 2 tells that the image was made in this frame, 1 that an earlier one was used again.
  stats_.keptMap = made ? 2 : 1;
  stats_.staticMeshes += kept_.staticMeshes;
  return true;
}

// Draws the sky as a grid of cells with depth testing on, so it fills only where nothing nearer
// stands. MakeKeptMap passes a finer and wider grid than the one for the screen.
void GlesRenderer::DrawSky(const SceneView& view, const glm::mat4& viewProj, glm::ivec2 grid) {
  glUseProgram(skyProgram_.id);
  const glm::mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(skyProgram_.U("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(skyProgram_.U("uEye"), 1, glm::value_ptr(view.eye));
  glUniform3fv(skyProgram_.U("uTop"), 1, glm::value_ptr(view.skyTop));
  glUniform3fv(skyProgram_.U("uHorizon"), 1, glm::value_ptr(view.skyHorizon));
  glUniform3fv(skyProgram_.U("uBottom"), 1, glm::value_ptr(view.skyBottom));
  const glm::vec3 light = glm::normalize(view.lightDirection);
  glUniform3fv(skyProgram_.U("uLightDir"), 1, glm::value_ptr(light));
  glUniform3fv(skyProgram_.U("uLightColor"), 1, glm::value_ptr(view.lightColor));
  glUniform2f(skyProgram_.U("uGrid"), float(grid.x), float(grid.y));
  // Well below the horizon the gradient has reached the bottom colour, which is the
  // clear colour: those rows need no drawing (the same test the shader's mix makes).
  auto rowBelow = [&](int row) {
    const float y = float(row) / float(grid.y) * 2.f - 1.f;
    for (int c = 0; c <= grid.x; ++c) {
      const glm::vec4 ray = inv * glm::vec4(float(c) / float(grid.x) * 2.f - 1.f, y, 1.f, 1.f);
      if (glm::normalize(glm::vec3(ray) / ray.w - view.eye).y > -1.f / 6.f) return false;
    }
    return true;
  };
  // A row of cells lies between two lines, so it is skipped only if both are below the limit. The
  // search stops at the first row that shows some gradient, as the rows are drawn from there to
  // the top in one range.
  int first = 0;
  while (first < grid.y && rowBelow(first) && rowBelow(first + 1)) ++first;
  // The sky leaves depth as cleared, so nothing drawn later is hidden by it. Writing is switched
  // back on afterwards, as the meshes and the next clear depend on it.
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao_);
  // Each cell is two triangles, so six vertices. Starting at first * perRow skips whole rows,
  // because the vertices run row by row from the bottom.
  const int perRow = grid.x * 6;
  if (first < grid.y) glDrawArrays(GL_TRIANGLES, first * perRow, (grid.y - first) * perRow);
  glDepthMask(GL_TRUE);
  ++stats_.drawCalls;
}

// Sorts the sprites from far to near, works out where each lands on the screen, lets PlanDraws
// group those that can be drawn together, and then draws everything from one vertex and one index
// buffer.
void GlesRenderer::DrawSprites(const FrameData& frame, const glm::mat4& viewProj, glm::ivec2 size) {
  if (frame.sprites.empty()) return;
  const SceneView& view = frame.scene;
  const glm::mat4 camToWorld = glm::inverse(view.view);
  const glm::vec3 right = glm::vec3(camToWorld[0]), up = glm::vec3(camToWorld[1]), forward = glm::vec3(camToWorld[2]);
  // Far to near, so covering sprites blend over what lies behind them.
  std::vector<std::pair<float, std::uint32_t>> order;
  order.reserve(frame.sprites.size());
  for (std::uint32_t i = 0; i < frame.sprites.size(); ++i) {
    // Fully faded sprites (particles at the end of their life, glows switched down)
    // add nothing to the pixels they cover, and some cover much of the screen.
    if (!(frame.sprites[i].color.w > 0.f)) continue;
    const float depth = glm::dot(frame.sprites[i].position - view.eye, forward);
    // Depth is stored negated so that an ascending sort puts the farthest first; at equal depth
    // the lower index wins, which keeps the order steady from frame to frame. Sprites centred
    // behind the eye are dropped.
    if (depth > 0) order.push_back({-depth, i});
  }
  std::sort(order.begin(), order.end());
  if (order.size() > size_t(kMaxSprites)) {
    if (!reportedSpriteLimit_) {
      Log::Warn("renderer: " + std::to_string(order.size()) + " sprites in one frame; only the nearest " +
                std::to_string(kMaxSprites) + " are drawn");
      reportedSpriteLimit_ = true;
    }
    // With 5000 sprites, the first 904 entries go and 4096 remain.
    order.erase(order.begin(), order.end() - kMaxSprites);  // keep the nearest (sorted far to near)
  }
  // Corners in world space, and the screen rectangle each sprite can touch (all of
  // it when a corner is behind the eye), so sprites that share no pixels can be
  // drawn out of depth order, grouped by shape.
  static constexpr float kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  std::vector<std::array<glm::vec3, 4>> corners(order.size());
  std::vector<Rect> bounds(order.size());
  std::vector<DrawKey> keys(order.size());
  enum class SpriteForm : std::uint8_t { None, Quad, Octagon };  // None: off the screen
  std::vector<SpriteForm> form(order.size());
  constexpr float kOctagonFromPixels = 24.f;
  const Rect wholeScreen{0, 0, float(size.x), float(size.y)};
  for (size_t n = 0; n < order.size(); ++n) {
    const SpriteDraw& s = frame.sprites[order[n].second];
    const float a = glm::radians(s.rotation), c = std::cos(a), sn = std::sin(a);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool behind = false;
    for (int k = 0; k < 4; ++k) {
      const float x = (kCorner[k][0] * c - kCorner[k][1] * sn) * 0.5f * s.size.x,
                  y = (kCorner[k][0] * sn + kCorner[k][1] * c) * 0.5f * s.size.y;
      corners[n][size_t(k)] = s.position + right * x + up * y;
      const glm::vec4 clip = viewProj * glm::vec4(corners[n][size_t(k)], 1.f);
      // Dividing by a w near or below zero would give a meaningless position, so such a sprite is
      // treated as touching the whole screen and keeps its depth order against all others.
      if (clip.w <= 1e-4f) {
        behind = true;
        continue;
      }
      const glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(size);
      lo = glm::min(lo, px);
      hi = glm::max(hi, px);
    }
    // The rectangle grows by one pixel on every side to allow for rounding: a sprite from 10 to 20
    // is entered as 9 with width 12. PlanDraws must not take two sprites as separate if they share
    // a pixel.
    bounds[n] = behind ? wholeScreen : Rect{lo.x - 1.f, lo.y - 1.f, hi.x - lo.x + 2.f, hi.y - lo.y + 2.f};
    // Each triangle costs the main thread as much as many pixels: small round
    // sprites keep their quad's two instead of the octagon's six.
    form[n] = behind                                                                 ? SpriteForm::Octagon
              : hi.x < 0 || hi.y < 0 || lo.x > float(size.x) || lo.y > float(size.y) ? SpriteForm::None
              : std::max(hi.x - lo.x, hi.y - lo.y) < kOctagonFromPixels              ? SpriteForm::Quad
                                                                                     : SpriteForm::Octagon;
    keys[n].program = int(s.shape);
    // The texture is part of the key only for textured sprites, so the other shapes are not split
    // by a texture they never sample.
    if (s.shape == SpriteShape::Textured) keys[n].texture = s.texture;
  }
  const std::vector<DrawStep> steps = PlanDraws(bounds, keys);
  // Round shapes (the soft blob and the flash) are clear outside the circle their
  // quad holds: they are drawn as the octagon around that circle, which spares the
  // fill of the corners and changes no pixel.
  static constexpr float kCut = 0.41421356f;  // tan(22.5 degrees)
  static constexpr float kOctagon[8][2] = {{-kCut, -1}, {kCut, -1}, {1, -kCut}, {1, kCut},
                                           {kCut, 1},   {-kCut, 1}, {-1, kCut}, {-1, -kCut}};
  scratch_.clear();
  scratch_.reserve(order.size() * 8 * kSpriteFloats);
  spriteIndices_.clear();
  // Holds the first index of every step plus one final entry, so the length of step i is entry i +
  // 1 minus entry i.
  std::vector<size_t> firstIndex;  // per step
  firstIndex.reserve(steps.size() + 1);
  for (const DrawStep& step : steps) {
    firstIndex.push_back(spriteIndices_.size());
    for (size_t n : step.items) {
      const SpriteDraw& s = frame.sprites[order[n].second];
      if (form[n] == SpriteForm::None) continue;
      const bool round =
          (s.shape == SpriteShape::Soft || s.shape == SpriteShape::Flash) && form[n] == SpriteForm::Octagon;
      const auto base = std::uint32_t(scratch_.size() / kSpriteFloats);
      const int count = round ? 8 : 4;
      // Points inside the quad come from its corners, so the octagon turns with it.
      const glm::vec3& c0 = corners[n][0];
      // These are half edges, so factors from -1 to 1 span the whole quad: middle + across is the
      // midpoint of its right side.
      const glm::vec3 across = (corners[n][1] - c0) * 0.5f, upward = (corners[n][3] - c0) * 0.5f;
      const glm::vec3 middle = c0 + across + upward;
      for (int k = 0; k < count; ++k) {
        const float u = round ? kOctagon[k][0] : kCorner[k][0], w = round ? kOctagon[k][1] : kCorner[k][1];
        const glm::vec3 p = round ? middle + across * u + upward * w : corners[n][size_t(k)];
        // Corner coordinates from -1 to 1 become texture coordinates from 0 to 1; the octagon's
        // cut at 0.414 lands at 0.707.
        const float v[kSpriteFloats] = {
            p.x,       p.y,       p.z,       (u + 1) * 0.5f,      (w + 1) * 0.5f,        s.color.x,
            s.color.y, s.color.z, s.color.w, float(int(s.shape)), s.additive ? 1.f : 0.f};
        scratch_.insert(scratch_.end(), v, v + kSpriteFloats);
      }
      // A fan from the first corner: four corners give (0, 1, 2) and (0, 2, 3), eight corners give
      // six triangles.
      for (int t = 1; t + 1 < count; ++t)
        for (std::uint32_t i : {0u, std::uint32_t(t), std::uint32_t(t + 1)}) spriteIndices_.push_back(base + i);
    }
  }
  firstIndex.push_back(spriteIndices_.size());
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(spriteIndices_.size() * sizeof(std::uint32_t)),
               spriteIndices_.data(), GL_STREAM_DRAW);
  // The shape's number is used as an index into the program list, so the list has to follow the
  // enum's order. This stops the build if the enum is rearranged.
  static_assert(int(SpriteShape::Soft) == 0 && int(SpriteShape::Flash) == 1 && int(SpriteShape::Solid) == 2 &&
                int(SpriteShape::Textured) == 3);
  Program* const programs[] = {&spriteSoft_, &spriteFlash_, &spriteSolid_, &spriteTextured_};
  // Uniforms stay with their program, so setting them once here is enough however often the loop
  // below switches between programs.
  for (Program* p : programs) {
    glUseProgram(p->id);
    glUniformMatrix4fv(p->U("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(p->U("uTexture"), 0);
  }
  Program* current = nullptr;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The source is added in full and its alpha says how much of the background to remove. A
  // fragment with alpha 0 is thus purely additive and one with alpha 1 covers, which lets both
  // sorts share a draw without a change of state.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  // Sprites are still tested against the scene's depth but do not write their own, or a clear
  // corner of one would cut holes into those drawn later.
  glDepthMask(GL_FALSE);
  for (size_t i = 0; i < steps.size(); ++i) {
    const DrawStep& step = steps[i];
    Program* p = programs[step.program];
    if (p != current) glUseProgram(p->id);
    current = p;
    if (step.program == int(SpriteShape::Textured)) glBindTexture(GL_TEXTURE_2D, TextureFor(step.texture).id);
    glDrawElements(GL_TRIANGLES, GLsizei(firstIndex[i + 1] - firstIndex[i]), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(firstIndex[i] * sizeof(GLuint)));
    ++stats_.drawCalls;
  }
  glDepthMask(GL_TRUE);
  stats_.sprites = int(order.size());
  stats_.spriteTriangles = int(spriteIndices_.size() / 3);
}

namespace {

// The UI's programs, each with no branch the others need (see ui_draw_plan.h).
enum UiProgram : int { kUiFlat, kUiSprite, kUiField, kUiFieldMeasured, kUiCoverageText, kUiMask };

// A batch can be drawn from the atlas while its texture coordinates stay within half
// a texel of its image, where filtering reads only the image and its border.
bool UvsStayInside(const ui::DrawBatch& b, int width, int height) {
  // For an image 64 pixels wide the tolerance is 0.0078. Coordinates that repeat the image, say
  // from 0 to 3, would reach other images on the page, so such a batch keeps its own texture. NaN
  // fails the negated test as well.
  const float du = 0.5f / float(width), dv = 0.5f / float(height);
  for (const ui::UIVertex& v : b.vertices)
    if (!(v.uv.x >= -du && v.uv.x <= 1.f + du && v.uv.y >= -dv && v.uv.y <= 1.f + dv)) return false;
  return true;
}

}  // namespace

// Chooses a program and texture for every batch, lets PlanUiDraws join what can be joined without
// changing the picture, copies all vertices into one buffer, and then draws step by step. It works
// in full screen pixels even when the scene was drawn smaller.
void GlesRenderer::DrawUi(const ui::DrawList& ui, glm::ivec2 size) {
  if (ui.batches.empty()) return;
  std::vector<DrawKey> keys(ui.batches.size());
  // Offset 0 and scale 1 leave texture coordinates unchanged; only batches moved to an atlas page
  // get something else.
  uiUvMaps_.assign(ui.batches.size(), glm::vec4(0.f, 0.f, 1.f, 1.f));
  for (size_t i = 0; i < ui.batches.size(); ++i) {
    const ui::DrawBatch& b = ui.batches[i];
    const bool knownMaterial = b.materialName.empty() || (b.material == ui::DrawMaterial::CircleHoleMask &&
                                                          b.materialName == ui::kCircleHoleMaskShader);
    if (!knownMaterial && reportedMaterials_.insert(b.materialName).second)
      Log::Warn("renderer: UI material \"" + b.materialName + "\" is unknown; drawn as its base material");
    DrawKey& k = keys[i];
    k.texture = b.texture;
    switch (b.material) {
      case ui::DrawMaterial::Sprite:
        k.program = b.texture.empty() ? kUiFlat : kUiSprite;
        if (k.program == kUiSprite) {
          const UiAtlasEntry& e = UiAtlasFor(b.texture);
          if (e.page >= 0 && UvsStayInside(b, e.width, e.height)) {
            // Naming the page instead of the image gives batches with different images equal keys,
            // which is what allows them to share a draw.
            k.texture = uiAtlas_[size_t(e.page)].name;
            const float s = 1.f / float(kUiAtlasSize);
            // Offset in x and y, scale in z and w, as fractions of the page. On a page 1024 wide,
            // an image 64 wide at x = 257 would get 0.251 and 0.0625.
            uiUvMaps_[i] = glm::vec4(float(e.x), float(e.y), float(e.width), float(e.height)) * s;
          }
        }
        break;
      case ui::DrawMaterial::Text:
        if (b.distanceField) {
          // The first program is chosen only if the batch states both a positive spread and a
          // positive edge; otherwise the measured variant is used.
          k.program = b.distanceSpread > 0.f && b.distanceEdge > 0.f ? kUiField : kUiFieldMeasured;
        } else {
          k.program = kUiCoverageText;
          k.joinable = false;  // outline and channel are uniforms
        }
        break;
      case ui::DrawMaterial::CircleHoleMask:
        k.program = kUiMask;
        k.joinable = false;  // the hole is a uniform
        break;
    }
  }
  const std::vector<DrawStep> steps = PlanUiDraws(ui, keys);

  struct Draw {
    std::uint32_t first = 0, count = 0;
  };
  std::vector<Draw> draws;
  draws.reserve(steps.size());
  uiVertices_.clear();
  uiIndices_.clear();
  for (const DrawStep& step : steps) {
    Draw d;
    d.first = std::uint32_t(uiIndices_.size());
    for (size_t i : step.items) {
      const ui::DrawBatch& b = ui.batches[i];
      float mode = 0.f;  // the glyph texel's channel holding the distance: 1 alpha, 2 red
      if (b.material == ui::DrawMaterial::Text) mode = TextureFor(b.texture).distanceInAlpha ? 1.f : 2.f;
      const auto base = std::uint32_t(uiVertices_.size());
      // Outline and distance values are copied into every vertex rather than set as uniforms, so
      // distance-field batches with different outlines can still be joined.
      const glm::vec4 uvMap = uiUvMaps_[i];
      for (const ui::UIVertex& v : b.vertices) {
        UiGpuVertex g{{v.position.x, v.position.y},
                      {uvMap.x + v.uv.x * uvMap.z, uvMap.y + v.uv.y * uvMap.w},
                      {v.color.x, v.color.y, v.color.z, v.color.w},
                      {b.outlineColor.x, b.outlineColor.y, b.outlineColor.z, b.outlineColor.w},
                      {mode, b.outlineWidth, b.distanceEdge, std::max(b.distanceSpread, 0.f)}};
        uiVertices_.push_back(g);
      }
      // Indices count from the batch's own first vertex, so base is added. The range test comes
      // before that, which keeps an index from reaching into another batch's vertices.
      for (std::uint32_t idx : b.indices)
        if (idx < b.vertices.size()) uiIndices_.push_back(base + idx);
    }
    d.count = std::uint32_t(uiIndices_.size()) - d.first;
    draws.push_back(d);
  }
  if (uiIndices_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour is blended by its alpha, but alpha itself is added in full: 0.5 over an empty target
  // gives 0.5, where weighting it by itself as well would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices_.size() * sizeof(UiGpuVertex)), uiVertices_.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(uiIndices_.size() * sizeof(std::uint32_t)), uiIndices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  // Indexed by UiProgram, so the two lists must stay in the same order.
  Program* const programs[] = {&uiFlat_, &uiSprite_, &uiField_, &uiFieldMeasured_, &uiText_, &uiHole_};
  Program* current = nullptr;
  bool scissor = false;
  for (size_t s = 0; s < steps.size(); ++s) {
    const Draw& d = draws[s];
    if (d.count == 0) continue;
    const DrawStep& step = steps[s];
    // The first batch stands for the whole step: its clip rectangle and hole or outline settings
    // apply to every batch joined to it. PlanUiDraws may therefore only join batches whose
    // clipping agrees.
    const ui::DrawBatch& b = ui.batches[step.items.front()];
    Program* p = programs[step.program];
    // The screen size is sent again at each change of program; within a run of steps with the same
    // program it still holds.
    if (p != current) {
      glUseProgram(p->id);
      glUniform2f(p->U("uScreen"), float(size.x), float(size.y));
      glUniform1i(p->U("uTexture"), 0);
      current = p;
    }
    const Texture& tex = TextureFor(step.texture);
    if (step.program != kUiFlat) glBindTexture(GL_TEXTURE_2D, tex.id);
    if (step.program == kUiCoverageText) {
      glUniform1f(p->U("uAlphaChannel"), tex.distanceInAlpha ? 1.f : 0.f);
      glUniform4fv(p->U("uOutlineColor"), 1, glm::value_ptr(b.outlineColor));
      glUniform1f(p->U("uOutline"), std::max(b.outlineWidth, 0.f));
    } else if (step.program == kUiMask) {
      glUniform2fv(p->U("uHoleCenter"), 1, glm::value_ptr(b.holeCenter));
      glUniform1f(p->U("uHoleRadius"), b.holeRadius);
      glUniform1f(p->U("uHoleSoftness"), std::max(b.holeSoftness, 1.f));
    }
    // The flag follows the GL state, so the test is switched only when clipping starts or ends,
    // while the rectangle is set for every clipped step. Negative sizes are raised to 0, as
    // glScissor rejects them with an error.
    if (b.clip) {
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(GLint(std::floor(b.clipRect.x)), GLint(std::floor(b.clipRect.y)),
                GLsizei(std::max(0.f, std::ceil(b.clipRect.width))),
                GLsizei(std::max(0.f, std::ceil(b.clipRect.height))));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    glDrawElements(GL_TRIANGLES, GLsizei(d.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(d.first) * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    ++stats_.uiDraws;
    stats_.uiTriangles += int(d.count / 3);
  }
  // Needed when the last step was clipped, so that the scissor does not outlive the UI.
  if (scissor) glDisable(GL_SCISSOR_TEST);
}

// Reads from the framebuffer bound for reading and returns RGBA with the top row first, as image
// files want it. The pack alignment is restored by hand because GlStateGuard does not cover it.
std::vector<unsigned char> GlesRenderer::ReadPixels(glm::ivec2 size) {
  std::vector<unsigned char> rows(size_t(size.x) * size_t(size.y) * 4);
  GLint pack = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glPixelStorei(GL_PACK_ALIGNMENT, pack);
  CheckGlErrors("reading pixels");
  std::vector<unsigned char> out = FlipRows(rows.data(), size.x, size.y);
  // The default framebuffer has no alpha channel: what is read there is undefined.
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

// Draws the last frame again instead of reading what is on the screen, since the back buffer's
// contents are not dependable after presenting, and in screenshot-only mode nothing has been drawn
// yet. The redrawn frame is not presented.
bool GlesRenderer::SaveScreenshot(const std::filesystem::path& file) {
  if (!hasLast_) {
    Log::Warn("screenshot \"" + file.string() + "\" not taken: no frame has been drawn yet");
    return false;
  }
  // Binds for drawing and for reading at once. Draw's guard puts this binding back when it ends,
  // so ReadPixels reads the image just drawn.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Draw(last_, lastSize_);
  const std::vector<unsigned char> pixels = ReadPixels(lastSize_);
  // Taking the error code keeps a folder that cannot be created from throwing; the failure then
  // shows when the PNG cannot be written, and is reported there.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), lastSize_.x, lastSize_.y, 4, pixels.data(), lastSize_.x * 4)) {
    Log::Error("screenshot \"" + file.string() + "\" could not be written");
    return false;
  }
  Log::Info("screenshot saved to \"" + file.string() + "\"");
  return true;
}

}  // namespace engine
