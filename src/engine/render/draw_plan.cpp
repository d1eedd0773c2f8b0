/*
 * Plans blended quads by giving each a layer: an item goes above the earlier items it overlaps, or
 * level with those whose draw it can share. Sorting by layer and then group brings compatible
 * items together while overlapping ones keep their order, and a last pass cuts the result into
 * steps. PlanUiDraws prepares a UI list for this by measuring its batches and numbering their
 * distinct clips.
 */
#include "engine/render/draw_plan.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace engine {

namespace {

// Strict comparisons: rectangles spanning 0..10 and 10..20 only share an edge, so they do not
// overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// An unclipped batch's clipRect is ignored, so a leftover value there cannot keep two batches
// apart.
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

  // Earlier items are found through a coarse grid over everything drawn, so a long
  // list does not compare every item with every earlier one.
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  // lowest() is the most negative float; min() would be the smallest positive one.
  float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
  for (const Rect& r : bounds) {
    if (r.width <= 0 || r.height <= 0) continue;
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.xMax());
    y1 = std::max(y1, r.yMax());
  }
  constexpr int kMaxCells = 48;  // per side
  // Cells are at least 64 wide and grow to respect the limit. An extent of 640x1136 gives 11 by 18
  // cells; one 4800 wide gives cells of 100, where 48 + 1 is cut to 48.
  const float cell = std::max({64.f, (x1 - x0) / kMaxCells, (y1 - y0) / kMaxCells});
  const int cols = x1 > x0 ? std::min(kMaxCells, int((x1 - x0) / cell) + 1) : 1;
  const int rows = y1 > y0 ? std::min(kMaxCells, int((y1 - y0) / cell) + 1) : 1;
  std::vector<std::vector<std::uint32_t>> cells(size_t(cols) * size_t(rows));  // entries touching each cell
  std::vector<std::uint32_t> seen;  // per entry: the item that last looked at it
  auto span = [&](float lo, float hi, float origin, int count) {
    // The far edge can land one past the last cell (4800 / 100 = 48, last index 47), so both ends
    // are clamped.
    const int a = std::clamp(int((lo - origin) / cell), 0, count - 1);
    const int b = std::clamp(int((hi - origin) / cell), 0, count - 1);
    return std::pair{a, b};
  };

  // Groups: same program, texture and clip, and joinable; everything else is alone.
  std::vector<size_t> groupFirst;  // the item that opened each group
  for (size_t i = 0; i < keys.size(); ++i) {
    const Rect& r = bounds[i];
    if (r.width <= 0 || r.height <= 0) continue;
    const DrawKey& k = keys[i];
    int group = -1;
    if (k.joinable) {
      for (size_t g = 0; g < groupFirst.size(); ++g) {
        // Comparing with a group's first item is enough, since joining required equal keys. An
        // item that is not joinable opens a group nobody else enters.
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
    const auto [c0, c1] = span(r.x, r.xMax(), x0, cols);
    const auto [r0, r1] = span(r.y, r.yMax(), y0, rows);
    // An entry spanning several cells is met repeatedly; this mark lets each item test it once.
    // Starting at 1 keeps it distinct from the 0 that new entries get.
    const auto self = std::uint32_t(i + 1);
    // Example: B overlaps A and differs in kind, so it gets layer 1. A later C of A's kind stays
    // on layer 0 and joins A if it misses B, but goes to layer 2 if it touches B.
    int layer = 0;
    for (int cy = r0; cy <= r1; ++cy)
      for (int cx = c0; cx <= c1; ++cx)
        for (std::uint32_t e : cells[size_t(cy) * size_t(cols) + size_t(cx)]) {
          if (seen[e] == self) continue;
          seen[e] = self;
          const Entry& earlier = entries[e];
          if (Overlap(bounds[earlier.item], r))
            layer = std::max(layer, earlier.layer + (earlier.group == group ? 0 : 1));
        }
    const auto index = std::uint32_t(entries.size());
    entries.push_back({i, layer, group});
    seen.push_back(0);
    // Added only after the search, so an item never meets itself.
    for (int cy = r0; cy <= r1; ++cy)
      for (int cx = c0; cx <= c1; ++cx) cells[size_t(cy) * size_t(cols) + size_t(cx)].push_back(index);
  }
  // Stability matters: overlapping items of one group can share a layer, and only their given
  // order keeps them blending correctly.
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
  // Counts every vertex, indexed or not, so the rectangle may be larger than what is drawn but not
  // smaller.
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
  // A clip that misses the vertices leaves the edges crossed; zero size makes PlanDraws drop the
  // batch.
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
    // A new clip's number is the position it is pushed to, so batches clipped none, A, none get 0,
    // 1, 0.
    if (c == clips.size()) clips.push_back(i);
    keys[i].clip = int(c);
  }
  return PlanDraws(bounds, keys);
}

}  // namespace engine
