#pragma once
// Groups a UI draw list into as few draws as keep its look. Batches are drawn in list
// order only where they can share pixels: a batch whose screen rectangle meets no
// earlier batch's may move ahead and join an earlier draw of its kind. Software GL
// shades every pixel with the whole program, branches included, so kinds with
// cheaper programs (untextured, sprite, glyphs) are worth keeping apart. Pure data;
// the plan refers to batches by index and is valid for the list it was made from.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"

namespace engine {

struct UiDrawKey {
  int program = 0;       // the renderer's choice of program for the batch
  std::string texture;   // "" when the program samples none
  bool joinable = true;  // false: state set per batch (uniforms), never shares a draw
};

struct UiDrawStep {
  int program = 0;
  std::string texture;
  std::vector<size_t> batches;  // drawn in this order, as one draw when joinable
};

// The screen rectangle a batch can touch: its vertices' bounds, cut to its clip.
// Empty (zero size) when it draws nothing.
Rect UiBatchBounds(const ui::DrawBatch& batch);

// `keys` holds one key per batch of `list`. Batches without triangles are left out.
std::vector<UiDrawStep> PlanUiDraws(const ui::DrawList& list, const std::vector<UiDrawKey>& keys);

}  // namespace engine
