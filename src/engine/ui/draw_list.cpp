/*
 * Turns canvases into batches of vertices and indices, joining neighbours that share a render
 * state. Append walks one canvas and has each visible graphic emit into a scratch batch, which is
 * merged into the list's last batch or becomes the next one. Testing just the last batch preserves
 * the draw order. Finished batches return to a spare list, so a DrawList that is rebuilt
 * repeatedly reuses its buffers.
 */
#include "engine/ui/draw_list.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::ui {
namespace {

bool SameState(const DrawBatch& a, const DrawBatch& b) {
  return a.material == b.material && a.materialName == b.materialName && a.texture == b.texture &&
         a.distanceField == b.distanceField && a.distanceSpread == b.distanceSpread &&
         a.distanceEdge == b.distanceEdge && a.outlineColor == b.outlineColor && a.outlineWidth == b.outlineWidth &&
         a.holeCenter == b.holeCenter && a.holeRadius == b.holeRadius && a.holeSoftness == b.holeSoftness &&
         a.clip == b.clip && (!a.clip || a.clipRect == b.clipRect);
}

void Append(GameObject* root, DrawList& out) {
  if (!root) return;
  const CanvasSpace space = SpaceOf(root);
  // Each graphic emits into one scratch batch that is merged into the last batch or
  // becomes the next one.
  DrawBatch b = out.TakeSpare();
  WalkCanvas(root, false, [&](GameObject& obj, const NodeFrame& frame) {
    Graphic* g = frame.graphic;
    // Returning true still visits the children, which may be visible under a transparent parent.
    if (!g || g->drawColor().w <= 0.f) return true;
    b.Reset();
    g->Emit(b, frame, space);
    if (b.indices.empty()) return true;
    b.clip = frame.clipped;
    b.clipRect = frame.clip;
    if (!out.batches.empty() && SameState(out.batches.back(), b)) {
      DrawBatch& last = out.batches.back();
      const auto base = static_cast<std::uint32_t>(last.vertices.size());
      last.vertices.insert(last.vertices.end(), b.vertices.begin(), b.vertices.end());
      // Indices are shifted past the vertices already there: with 8 in the batch, 0, 1, 2 become
      // 8, 9, 10.
      for (std::uint32_t i : b.indices) last.indices.push_back(base + i);
      last.sources.emplace_back(&obj);
    } else {
      b.sources.emplace_back(&obj);
      out.batches.push_back(std::move(b));
      b = out.TakeSpare();
    }
    return true;
  });
  out.KeepSpare(std::move(b));
}

}  // namespace

void DrawBatch::Reset() {
  // The containers are moved out first because assigning a fresh DrawBatch would discard their
  // capacity; they return emptied while the other fields take their defaults.
  std::vector<UIVertex> v = std::move(vertices);
  std::vector<std::uint32_t> i = std::move(indices);
  std::vector<ObjectRef> s = std::move(sources);
  std::string t = std::move(texture), m = std::move(materialName);
  *this = DrawBatch{};
  v.clear();
  i.clear();
  s.clear();
  t.clear();
  m.clear();
  vertices = std::move(v);
  indices = std::move(i);
  sources = std::move(s);
  texture = std::move(t);
  materialName = std::move(m);
}

void DrawList::Clear() {
  for (DrawBatch& b : batches) spare_.push_back(std::move(b));
  batches.clear();
}

DrawBatch DrawList::TakeSpare() {
  if (spare_.empty()) return {};
  DrawBatch b = std::move(spare_.back());
  spare_.pop_back();
  b.Reset();
  return b;
}

void DrawList::KeepSpare(DrawBatch batch) { spare_.push_back(std::move(batch)); }

DrawList BuildDrawList(GameObject* canvasRoot) {
  DrawList out;
  out.screenSize = SpaceOf(canvasRoot).screen;
  Append(canvasRoot, out);
  return out;
}

void BuildDrawListAll(DrawList& out) {
  out.Clear();
  World* w = World::Current();
  out.screenSize = w ? w->input().screenSize() : glm::ivec2(0);
  // Canvases are appended in Roots order, so a higher sortingOrder draws later, and batches can
  // merge across two canvases.
  for (Canvas* c : Canvas::Roots()) Append(c->gameObject(), out);
}

DrawList BuildDrawListAll() {
  DrawList out;
  BuildDrawListAll(out);
  return out;
}

}  // namespace engine::ui
