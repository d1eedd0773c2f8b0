#pragma once
// What the UI asks the renderer to draw this frame: screen-pixel triangles
// (origin bottom-left, y up) in draw order, grouped into batches that share one
// texture and one material. BuildDrawList walks the canvas's active graphics
// depth-first (later siblings on top); the renderer only uploads and draws the
// batches in order. A DrawList is a plain value: it holds no pointers into the
// scene and may be kept after the objects change.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct UIVertex {
  vec2 position{0.f};  // screen pixels
  vec2 uv{0.f};        // 0..1 texture units, origin bottom-left
  vec4 color{1.f};     // straight (not premultiplied) alpha
};

enum class DrawMaterial {
  Sprite,          // texture * vertex colour
  Text,            // glyph atlas; outline and distance-field settings below
  CircleHoleMask,  // vertex colour everywhere except inside the hole circle
};

struct DrawBatch {
  DrawMaterial material = DrawMaterial::Sprite;
  std::string materialName;  // an Image material's shader this list does not know; "" otherwise
  std::string texture;       // resource path of the texture; "" = plain white

  // Text: glyph atlas is a signed distance field; outline drawn around glyphs.
  bool distanceField = false;
  float distanceSpread = 0.f;  // screen pixels the field reaches past an edge; 0 = unknown
  float distanceEdge = 0.5f;   // field value on a glyph's edge
  vec4 outlineColor{0.f};
  float outlineWidth = 0.f;  // screen pixels; 0 = no outline

  // CircleHoleMask: the hole, already converted to screen pixels. The darkening
  // fades in over holeSoftness pixels each side of the rim (at least one).
  vec2 holeCenter{0.f};
  float holeRadius = 0.f;
  float holeSoftness = 1.f;

  // Scissor from an enclosing RectMask2D (screen pixels).
  bool clip = false;
  Rect clipRect;

  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangle list into `vertices`
  std::vector<ObjectRef> sources;      // the objects drawn into this batch, in order

  // Back to a default batch, keeping the storage of its lists and names.
  void Reset();
};

struct DrawList {
  glm::ivec2 screenSize{0};
  std::vector<DrawBatch> batches;

  size_t triangleCount() const {
    size_t n = 0;
    for (const auto& b : batches) n += b.indices.size() / 3;
    return n;
  }

  // Empties the list; its batches' storage is kept for the next build, so a list
  // built every frame does not allocate its vertices and indices again.
  void Clear();
  // A default batch made from the kept storage, and one handed back to it.
  DrawBatch TakeSpare();
  void KeepSpare(DrawBatch batch);

 private:
  std::vector<DrawBatch> spare_;
};

// The draw list of one canvas (the object carrying the Canvas component). Runs the
// layout first if anything is dirty. An object that is not a canvas root is drawn
// as one, on the current screen.
DrawList BuildDrawList(GameObject* canvasRoot);
// Every active canvas of the current World, lowest sortingOrder first.
DrawList BuildDrawListAll();
// The same into `out`, cleared first, reusing its storage.
void BuildDrawListAll(DrawList& out);

}  // namespace engine::ui
