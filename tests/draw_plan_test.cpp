// How the renderer groups UI batches into draws: whatever moves ahead must not share
// pixels with what it passes, and only batches of one program, texture and clip join.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>

#include "engine/render/draw_plan.h"

namespace {

using engine::PlanUiDraws;
using engine::Rect;
using engine::DrawKey;
using engine::DrawStep;
using engine::ui::DrawBatch;
using engine::ui::DrawList;

// Passed to DrawKey as plain ints. The random test marks kMask batches as not joinable, as the
// table does for its mask case.
enum Program { kSprite, kText, kMask };

// The defaults describe an unclipped, joinable sprite on texture "ui", so a case spells out only
// what differs.
struct B {
  Rect rect;
  int program = kSprite;
  const char* texture = "ui";
  bool joinable = true;
  bool clip = false;
  Rect clipRect{};
};

DrawBatch Quad(const Rect& r) {
  DrawBatch b;
  // A rectangle without area gives a batch with no vertices or indices, the empty input that the
  // plan must leave out.
  if (r.width <= 0 || r.height <= 0) return b;
  for (auto [x, y] : {std::pair{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}})
    b.vertices.push_back({{x, y}, {0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}});
  // Two triangles that share the diagonal from corner 0 to corner 2; this relies on the corners
  // being pushed in order around the outline.
  b.indices = {0, 1, 2, 0, 2, 3};
  return b;
}

// Fills both containers in step, so index i means the same batch in `in`, `list.batches` and
// `keys`. It appends, so callers pass them in empty.
void Build(const std::vector<B>& in, DrawList& list, std::vector<DrawKey>& keys) {
  for (const B& b : in) {
    DrawBatch d = Quad(b.rect);
    d.clip = b.clip;
    d.clipRect = b.clipRect;
    list.batches.push_back(std::move(d));
    keys.push_back({b.program, b.texture, b.joinable});
  }
}

// Returns the batch indices of each draw, in drawing order, and checks on the way that a draw's
// program and texture are those of every batch in it.
std::vector<std::vector<size_t>> Plan(const std::vector<B>& in) {
  DrawList list;
  std::vector<DrawKey> keys;
  Build(in, list, keys);
  std::vector<std::vector<size_t>> out;
  for (const DrawStep& s : PlanUiDraws(list, keys)) {
    for (size_t i : s.items) {
      EXPECT_EQ(keys[i].program, s.program) << "batch " << i;
      EXPECT_EQ(keys[i].texture, s.texture) << "batch " << i;
    }
    out.push_back(s.items);
  }
  return out;
}

struct PlanCase {
  const char* name;
  std::vector<B> batches;
  // One inner list per draw, holding indices into `batches`; the order of the draws and the order
  // within each both count.
  std::vector<std::vector<size_t>> draws;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of a dump of its
// bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

// kLeft spans x 0 to 100 and kRight 200 to 300, so they never meet; kLeftInner, 10 to 60, lies
// wholly inside kLeft.
const Rect kLeft{0, 0, 100, 100}, kRight{200, 0, 100, 100}, kLeftInner{10, 10, 50, 50};

// A later batch may join an earlier draw only if it is clear of what it passes. kRight passes the
// text at x 10 to 60 and joins batch 0, giving {0, 2}, {1}; a second kLeft would cover that text,
// so it stays a third draw. In the clip case the text's quad spans x 50 to 250 and its clip 150 to
// 350, which leaves 150 to 250 visible, clear of the panel ending at 100.
const PlanCase kCases[] = {
    {"OverlappingKindsKeepTheirOrder", {{kLeft}, {kLeftInner, kText, "glyphs"}, {kLeft}}, {{0}, {1}, {2}}},
    {"ApartBatchesJoinAcrossAnotherKind", {{kLeft}, {kLeftInner, kText, "glyphs"}, {kRight}}, {{0, 2}, {1}}},
    {"LabelsOverPanelsBecomeTwoDraws",
     {{kLeft}, {kLeftInner, kText, "glyphs"}, {kRight}, {{210, 10, 50, 50}, kText, "glyphs"}},
     {{0, 2}, {1, 3}}},
    {"OverlappingBatchesOfOneKindShareADrawInOrder", {{kLeft}, {kLeftInner}}, {{0, 1}}},
    {"AnotherTextureIsAnotherDraw", {{kLeft}, {kRight, kSprite, "icons"}, {{400, 0, 10, 10}}}, {{0, 2}, {1}}},
    {"EdgesThatOnlyTouchDoNotOverlap",
     {{kLeft, kText, "glyphs"}, {{100, 0, 100, 100}}, {{200, 0, 100, 100}, kText, "glyphs"}},
     {{0, 2}, {1}}},
    {"BatchesWithStateOfTheirOwnNeverJoin", {{kLeft, kMask, "", false}, {kRight, kMask, "", false}}, {{0}, {1}}},
    {"ClipsMustMatchToJoin",
     {{kLeft}, {kRight, kSprite, "ui", true, true, {200, 0, 50, 50}}, {{400, 0, 10, 10}}},
     {{0, 2}, {1}}},
    {"AClipThatCutsAwayTheOverlapLetsItPass",
     // The text's quad reaches over the left panel, but its clip keeps it to the right.
     {{kLeft}, {{50, 0, 200, 100}, kText, "glyphs", true, true, {150, 0, 200, 100}}, {kLeft}},
     {{0, 2}, {1}}},
    {"EmptyAndClippedAwayBatchesAreLeftOut",
     {{{0, 0, 0, 0}}, {kLeft, kSprite, "ui", true, true, {500, 500, 10, 10}}, {kRight}},
     {{2}}},
};

class PlanUiDrawsTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanUiDrawsTest, GroupsWithoutChangingWhatCovers) { EXPECT_EQ(Plan(GetParam().batches), GetParam().draws); }

INSTANTIATE_TEST_SUITE_P(UiDraws, PlanUiDrawsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many random lists: every batch is drawn once, and any two that can touch the same
// pixel are drawn in list order.
TEST(PlanUiDrawsRandom, OverlappingPairsKeepListOrderAndEveryBatchIsDrawnOnce) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> pos(0.f, 600.f), len(1.f, 120.f);
  std::uniform_int_distribution<int> program(0, 2), texture(0, 1), chance(0, 9);
  for (int round = 0; round < 200; ++round) {
    std::vector<B> in;
    // Rounds 49, 99, 149 and 199 get 400 batches; the others get 2 to 41.
    const int n = round % 50 == 49 ? 400 : 2 + round % 40;  // now and then a long list over many grid cells
    for (int i = 0; i < n; ++i) {
      B b;
      b.rect = {pos(rng), pos(rng), len(rng), len(rng)};
      // With its corner between -300 and 300 and a side of 900, a backdrop always covers 300 to
      // 600 on both axes, so it overlaps many other batches.
      if (chance(rng) == 0) b.rect = {pos(rng) - 300.f, pos(rng) - 300.f, 900.f, 900.f};  // a backdrop
      b.program = program(rng);
      b.texture = texture(rng) ? "a" : "b";
      b.joinable = b.program != kMask;
      if (chance(rng) == 0) {
        b.clip = true;
        b.clipRect = {pos(rng), pos(rng), len(rng) * 2, len(rng) * 2};
      }
      in.push_back(b);
    }
    DrawList list;
    std::vector<DrawKey> keys;
    Build(in, list, keys);
    std::vector<size_t> order;
    for (const DrawStep& s : PlanUiDraws(list, keys)) {
      if (s.items.size() > 1)
        for (size_t i : s.items) {
          ASSERT_TRUE(keys[i].joinable);
          const DrawBatch& first = list.batches[s.items.front()];
          ASSERT_EQ(list.batches[i].clip, first.clip);
          // The rectangles matter only when the clip is on; two unclipped batches may join
          // whatever theirs hold.
          if (first.clip) {
            ASSERT_EQ(list.batches[i].clipRect, first.clipRect);
          }
        }
      order.insert(order.end(), s.items.begin(), s.items.end());
    }
    // Turns the flattened drawing order into a position per batch. SIZE_MAX stands for not drawn,
    // which also lets the loop below notice a batch that comes up twice.
    std::vector<size_t> position(in.size(), SIZE_MAX);
    for (size_t k = 0; k < order.size(); ++k) {
      ASSERT_EQ(position[order[k]], SIZE_MAX) << "batch " << order[k] << " drawn twice";
      position[order[k]] = k;
    }
    for (size_t i = 0; i < in.size(); ++i) {
      const Rect ri = engine::UiBatchBounds(list.batches[i]);
      // A batch that covers nothing must be in no draw at all.
      if (ri.width <= 0 || ri.height <= 0) {
        EXPECT_EQ(position[i], SIZE_MAX);
        continue;
      }
      ASSERT_NE(position[i], SIZE_MAX) << "round " << round << ": batch " << i << " not drawn";
      for (size_t j = i + 1; j < in.size(); ++j) {
        const Rect rj = engine::UiBatchBounds(list.batches[j]);
        // Strict comparisons, so rectangles that only share an edge, such as 0 to 100 and 100 to
        // 200, do not overlap.
        const bool overlap = ri.x < rj.xMax() && rj.x < ri.xMax() && ri.y < rj.yMax() && rj.y < ri.yMax();
        if (overlap && rj.width > 0 && rj.height > 0) {
          // Positions run through all draws and the items inside them, so this holds for two
          // batches in one draw as well as in separate ones.
          EXPECT_LT(position[i], position[j]) << "round " << round << ": batches " << i << " and " << j;
        }
      }
    }
  }
}

}  // namespace
