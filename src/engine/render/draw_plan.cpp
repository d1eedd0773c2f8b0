#include "engine/render/draw_plan.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace engine {

namespace {

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

bool SameClip(const ui::DrawBatch& a, const ui::DrawBatch& b) {
  return a.clip == b.clip && (!a.clip || a.clipRect == b.clipRect);
}

}  // namespace

std::vector<DrawStep> PlanDraws(const std::vector<Rect>& bounds, const std::vector<DrawKey>& keys) {
  assert(bounds.size() == keys.size());
  struct Entry {
    size_t item;
    int layer;
    int group;  // items of one group may share a draw
  };
  std::vector<Entry> entries;
  entries.reserve(keys.size());
  // Groups: same program, texture and clip, and joinable; everything else is alone.
  std::vector<size_t> groupFirst;  // the item that opened each group
  for (size_t i = 0; i < keys.size(); ++i) {
    const Rect& r = bounds[i];
    if (r.width <= 0 || r.height <= 0) continue;
    const DrawKey& k = keys[i];
    int group = -1;
    if (k.joinable) {
      for (size_t g = 0; g < groupFirst.size(); ++g) {
        const DrawKey& f = keys[groupFirst[g]];
        if (f.joinable && f.program == k.program && f.texture == k.texture && f.clip == k.clip) {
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
    for (const Entry& e : entries)
      if (Overlap(bounds[e.item], r)) layer = std::max(layer, e.layer + (e.group == group ? 0 : 1));
    entries.push_back({i, layer, group});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.group < b.group;
  });
  std::vector<DrawStep> steps;
  int lastLayer = -1, lastGroup = -1;
  for (const Entry& e : entries) {
    const DrawKey& k = keys[e.item];
    if (steps.empty() || e.layer != lastLayer || e.group != lastGroup || !k.joinable)
      steps.push_back({k.program, k.texture, {}});
    steps.back().items.push_back(e.item);
    lastLayer = e.layer;
    lastGroup = e.group;
  }
  return steps;
}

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
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<DrawStep> PlanUiDraws(const ui::DrawList& list, std::vector<DrawKey> keys) {
  assert(keys.size() == list.batches.size());
  std::vector<Rect> bounds;
  bounds.reserve(list.batches.size());
  std::vector<size_t> clips;  // the first batch of each distinct clip
  for (size_t i = 0; i < list.batches.size(); ++i) {
    const ui::DrawBatch& b = list.batches[i];
    bounds.push_back(UiBatchBounds(b));
    size_t c = 0;
    while (c < clips.size() && !SameClip(list.batches[clips[c]], b)) ++c;
    if (c == clips.size()) clips.push_back(i);
    keys[i].clip = int(c);
  }
  return PlanDraws(bounds, keys);
}

}  // namespace engine
