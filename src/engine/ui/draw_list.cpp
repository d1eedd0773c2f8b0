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
  WalkCanvas(root, false, [&](GameObject& obj, const NodeFrame& frame) {
    Graphic* g = frame.graphic;
    if (!g || g->drawColor().w <= 0.f) return true;
    DrawBatch b;
    g->Emit(b, frame, space);
    if (b.indices.empty()) return true;
    b.clip = frame.clipped;
    b.clipRect = frame.clip;
    if (!out.batches.empty() && SameState(out.batches.back(), b)) {
      DrawBatch& last = out.batches.back();
      const auto base = static_cast<std::uint32_t>(last.vertices.size());
      last.vertices.insert(last.vertices.end(), b.vertices.begin(), b.vertices.end());
      for (std::uint32_t i : b.indices) last.indices.push_back(base + i);
      last.sources.emplace_back(&obj);
    } else {
      b.sources.emplace_back(&obj);
      out.batches.push_back(std::move(b));
    }
    return true;
  });
}

}  // namespace

DrawList BuildDrawList(GameObject* canvasRoot) {
  DrawList out;
  out.screenSize = SpaceOf(canvasRoot).screen;
  Append(canvasRoot, out);
  return out;
}

DrawList BuildDrawListAll() {
  DrawList out;
  World* w = World::Current();
  out.screenSize = w ? w->input().screenSize() : glm::ivec2(0);
  for (Canvas* c : Canvas::Roots()) Append(c->gameObject(), out);
  return out;
}

}  // namespace engine::ui
