/*
 * Turns a UI draw list into ordered draw steps. Each visible batch gets a group, which says what
 * it could share a draw with, and a layer, which puts it above whatever it covers. Sorting by
 * layer and then group brings shareable batches side by side, and a last pass merges those
 * neighbours into steps. Keys and batches are matched by index, so both lists must have the same
 * order.
 */
#include "engine/render/ui_draw_plan.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace engine {

namespace {

// The comparisons are strict, so rectangles that only share an edge, such as x 0 to 10 and x 10 to
// 20, do not overlap and need no order between them.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

bool SameClip(const ui::DrawBatch& a, const ui::DrawBatch& b) {
  return a.clip == b.clip && (!a.clip || a.clipRect == b.clipRect);
}

}  // namespace

Rect UiBatchBounds(const ui::DrawBatch& batch) {
  if (batch.indices.empty() || batch.vertices.empty()) return {};
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
  for (const ui::UIVertex& v : batch.vertices) {
    x0 = std::min(x0, v.position.x);
    y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x);
    y1 = std::max(y1, v.position.y);
  }
  if (batch.clip) {
    x0 = std::max(x0, batch.clipRect.x);
    y0 = std::max(y0, batch.clipRect.y);
    x1 = std::min(x1, batch.clipRect.xMax());
    y1 = std::min(y1, batch.clipRect.yMax());
  }
  // A clip that misses the vertices leaves x1 at or before x0; the zero size then makes
  // PlanUiDraws drop the batch.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<UiDrawStep> PlanUiDraws(const ui::DrawList& list, const std::vector<UiDrawKey>& keys) {
  assert(keys.size() == list.batches.size());
  struct Entry {
    size_t batch;
    Rect bounds;
    int layer;
    int group;  // batches of one group may share a draw
  };
  std::vector<Entry> entries;
  entries.reserve(list.batches.size());
  // Groups: same program, texture and clip, and joinable; everything else is alone.
  std::vector<size_t> groupFirst;  // the batch that opened each group
  for (size_t i = 0; i < list.batches.size(); ++i) {
    const ui::DrawBatch& b = list.batches[i];
    const Rect r = UiBatchBounds(b);
    if (r.width <= 0 || r.height <= 0) continue;
    int group = -1;
    if (keys[i].joinable) {
      for (size_t g = 0; g < groupFirst.size(); ++g) {
        const size_t f = groupFirst[g];
        if (keys[f].joinable && keys[f].program == keys[i].program && keys[f].texture == keys[i].texture &&
            SameClip(list.batches[f], b)) {
          group = int(g);
          break;
        }
      }
    }
    if (group < 0) {
      group = int(groupFirst.size());
      groupFirst.push_back(i);
    }
    // Above everything earlier that it touches; level with it only when both share a draw.
    int layer = 0;
    // Say A and C share a group and B does not. B over A gets layer 1; C over B gets layer 2 and
    // its own draw, but C over A alone stays at layer 0 and joins A, ahead of B.
    for (const Entry& e : entries)
      if (Overlap(e.bounds, r)) layer = std::max(layer, e.layer + (e.group == group ? 0 : 1));
    entries.push_back({i, r, layer, group});
  }
  // The sort must be stable: overlapping batches of one group may share a layer, and only list
  // order keeps the later one on top.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.group < b.group;
  });
  std::vector<UiDrawStep> steps;
  int lastLayer = -1, lastGroup = -1;
  for (const Entry& e : entries) {
    const UiDrawKey& k = keys[e.batch];
    if (steps.empty() || e.layer != lastLayer || e.group != lastGroup || !k.joinable)
      steps.push_back({k.program, k.texture, {}});
    steps.back().batches.push_back(e.batch);
    lastLayer = e.layer;
    lastGroup = e.group;
  }
  return steps;
}

}  // namespace engine
