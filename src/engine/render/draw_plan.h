#pragma once
// Groups blended quads (UI batches, billboards) into as few draws as keep their look.
// Items are drawn in their given order only where they can share pixels: an item
// whose screen rectangle meets no earlier item's may move ahead and join an earlier
// draw of its kind. Software GL shades every pixel with the whole program, branches
// included, so kinds with cheaper programs are worth keeping apart. Pure data; a
// plan refers to items by index and is valid for the list it was made from.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/draw_list.h"

namespace engine {

struct DrawKey {
  int program = 0;       // the renderer's choice of program for the item
  std::string texture;   // "" when the program samples none
  bool joinable = true;  // false: state set per item (uniforms), never shares a draw
  int clip = 0;          // items join only under the same scissor
};

struct DrawStep {
  int program = 0;
  std::string texture;
  std::vector<size_t> items;  // drawn in this order, as one draw when joinable
};

// `bounds` and `keys` hold one entry per item, in drawing order; items with an
// empty rectangle draw nothing and are left out.
std::vector<DrawStep> PlanDraws(const std::vector<Rect>& bounds, const std::vector<DrawKey>& keys);

// The screen rectangle a UI batch can touch: its vertices' bounds, cut to its clip.
// Empty (zero size) when it draws nothing.
Rect UiBatchBounds(const ui::DrawBatch& batch);

// PlanDraws over a UI draw list: `keys` gives program, texture and joinable per
// batch; the clip comes from the batches.
std::vector<DrawStep> PlanUiDraws(const ui::DrawList& list, std::vector<DrawKey> keys);

}  // namespace engine
