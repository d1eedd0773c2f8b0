// Widgets and what they draw: sliders, buttons, fills, nine-slice, text, masks,
// sprites from files and atlases, scroll views, and the draw list's order.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stb/stb_image_write.h>

#include "engine/core/registry.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/resources.h"
#include "ui_fixture.h"

namespace {

using namespace holdout::testing;
using namespace engine::ui;

// Builds a sprite in memory that covers its whole texture, so its texture coordinates run from 0
// to 1. No image file is read. In the border, x is the left edge and z the right, as the sliced
// test shows.
std::shared_ptr<Sprite> FakeSprite(const std::string& texture, glm::ivec2 size = {64, 64}, vec4 border = vec4(0.f)) {
  auto s = std::make_shared<Sprite>();
  s->name = s->texture = texture;
  s->textureSize = size;
  s->pixelRect = {0.f, 0.f, float(size.x), float(size.y)};
  s->border = border;
  // Marked as loaded by hand, since no loader runs and the drawing code should treat the size as
  // known.
  s->loaded = true;
  return s;
}

// Sums the triangles' areas by the cross product, ignoring winding. Overlapping triangles count
// twice, so an expected total also shows that the pieces neither overlap nor leave gaps.
float TriangleArea(const DrawBatch& b) {
  float area = 0.f;
  // The bound i + 2 keeps a trailing incomplete triangle from reading past the end.
  for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
    const vec2 p0 = b.vertices[b.indices[i]].position, p1 = b.vertices[b.indices[i + 1]].position,
               p2 = b.vertices[b.indices[i + 2]].position;
    area += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
  }
  return area;
}

// Flattens the batches into the drawing order of the graphics behind them, so that a test can
// check order apart from batching. A source that tests false appears as "?".
std::vector<std::string> SourceNames(const DrawList& list) {
  std::vector<std::string> out;
  for (const auto& b : list.batches)
    for (const auto& s : b.sources) out.push_back(s ? s->name() : "?");
  return out;
}

using WidgetsTest = UiTest;

// ---- Slider --------------------------------------------------------------------

struct SliderCase {
  const char* name;
  // The value may lie outside the range. The clamped cases use this, and expect an empty or a full
  // bar.
  float minValue, maxValue, value;
  float expectedFill;  // fraction of the fill area
};
void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderTest : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

// Builds the usual nesting of bar, fill area and fill, and compares the fill with the area, not
// with the bar. The area is 400 - 20 = 380 units wide, so 7 / 50 gives 53.2 units.
TEST_P(SliderTest, ValueDrivesTheFillRectangle) {
  const SliderCase& c = GetParam();
  GameObject* root = MakeCanvas({1080, 1920});
  GameObject* bar = Widget("pb_TodayTotal", root, {0.f, 0.f}, {400.f, 30.f});
  GameObject* area = Widget("Fill Area", bar, {0.f, 0.f}, {-20.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  GameObject* fill = Widget("Fill", area, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  // Added after the children, because the slider looks for its fill among the descendants that
  // exist by then. The fill is a grandchild here, not a direct child.
  auto* slider = bar->AddComponent<Slider>();
  ASSERT_EQ(slider->fillRect.get(), fill) << "the child named Fill is found by default";
  // The range goes in before the value, so that 25 is judged against 0 to 100 and not against the
  // default 0 to 1.
  slider->minValue = c.minValue;
  slider->maxValue = c.maxValue;
  slider->SetValue(c.value);
  EXPECT_NEAR(LayoutRect(fill).width / LayoutRect(area).width, c.expectedFill, 1e-5f);
  EXPECT_NEAR(LayoutRect(fill).x, LayoutRect(area).x, 1e-4f) << "fills from the left";
}

INSTANTIATE_TEST_SUITE_P(Values, SliderTest,
                         ::testing::Values(SliderCase{"SevenOfFifty", 0.f, 1.f, 7.f / 50.f, 0.14f},
                                           SliderCase{"Full", 0.f, 1.f, 1.f, 1.f},
                                           SliderCase{"Empty", 0.f, 1.f, 0.f, 0.f},
                                           SliderCase{"ClampedLow", 0.f, 1.f, -0.5f, 0.f},
                                           SliderCase{"ClampedHigh", 0.f, 1.f, 1.5f, 1.f},
                                           SliderCase{"OtherRange", 0.f, 100.f, 25.f, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsTest, SliderReportsChangesOnlyAndIgnoresTouchesUnlessInteractable) {
  GameObject* root = MakeCanvas();
  GameObject* bar = Widget("bar", root, {0.f, 0.f}, {400.f, 40.f});
  // Gives the bar a graphic that touches can hit. The slider draws nothing itself.
  bar->AddComponent<Image>();
  GameObject* fill = Widget("Fill", bar, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  auto* slider = bar->AddComponent<Slider>();
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  // The second call sets the same value and must not reach the listener.
  EXPECT_EQ(seen, std::vector<float>{0.5f});

  // A display bar: a tap at its right quarter changes nothing.
  const Rect r = ScreenRect(bar);
  Tap({r.x + r.width * 0.75f, r.center().y});
  // A slider starts out as a plain display, and touches move it once it has been made
  // interactable.
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  slider->SetInteractable(true);
  Tap({r.x + r.width * 0.75f, r.center().y});
  // A tap at three quarters of the width jumps to that fraction of the default range.
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // The fill is driven through its right anchor, so it keeps its proportion if the bar changes
  // size.
  EXPECT_NEAR(fill->rectTransform()->anchorMax.x, 0.75f, 1e-4f);
}

// ---- Button --------------------------------------------------------------------

TEST_F(WidgetsTest, NonInteractableButtonDoesNotClickAndLooksDisabled) {
  GameObject* root = MakeCanvas();
  auto* img = ImageWidget("btn", root, {0.f, 0.f}, {100.f, 100.f});
  img->color = {1.f, 0.5f, 0.f, 1.f};
  auto* btn = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  btn->onClick.AddListener([&] { ++clicks; });
  btn->SetInteractable(false);
  Tap(ScreenCenter(img->gameObject()));
  // Press is the route from code, without a touch. It has to respect the flag just as the tap
  // does.
  btn->Press();
  EXPECT_EQ(clicks, 0);
  const DrawList dl = BuildDrawList(root);
  ASSERT_EQ(dl.batches.size(), 1u);
  const vec4 drawn = dl.batches[0].vertices[0].color;
  // The drawn colour is the image's colour times the disabled tint: 1 * 0.78, 0.5 * 0.78 and alpha
  // 1 * 0.5.
  EXPECT_NEAR(drawn.x, 0.78f, 1e-5f);
  EXPECT_NEAR(drawn.y, 0.39f, 1e-5f);
  EXPECT_NEAR(drawn.w, 0.5f, 1e-5f);
  EXPECT_EQ(img->GetColor(), vec4(1.f, 0.5f, 0.f, 1.f)) << "the authored colour is kept";

  btn->SetInteractable(true);
  Tap(ScreenCenter(img->gameObject()));
  EXPECT_EQ(clicks, 1);
  // Exact equality works because the tint returns to plain white, which leaves the authored colour
  // unchanged.
  EXPECT_EQ(BuildDrawList(root).batches[0].vertices[0].color, vec4(1.f, 0.5f, 0.f, 1.f));
}

// ---- fills ---------------------------------------------------------------------

struct RadialCase {
  const char* name;
  float amount;
  // An edge constant of Image, the side of the rectangle where the sweep starts.
  int origin;
  bool clockwise;
  float expectedArea;        // fraction of the rectangle
  int quadrantX, quadrantY;  // +1 / -1: every vertex on that side of the centre; 0: no check
};
void PrintTo(const RadialCase& c, std::ostream* os) { *os << c.name; }

class RadialFillTest : public UiTest, public ::testing::WithParamInterface<RadialCase> {};

// Checks a sweep in three ways: its area, the side of the centre on which its vertices lie, and
// whether the sprite is cut rather than squeezed.
TEST_P(RadialFillTest, SweepsTheRightPartOfTheRectangle) {
  const RadialCase& c = GetParam();
  GameObject* root = MakeCanvas();
  auto* pie = ImageWidget("img_Gun1", root, {0.f, 0.f}, {200.f, 100.f});
  pie->SetSprite(FakeSprite("UI_Image/BattleView/pie"));
  pie->type = Image::Type::Filled;
  pie->fillMethod = Image::FillMethod::Radial360;
  pie->fillOrigin = c.origin;
  pie->fillClockwise = c.clockwise;
  pie->SetFillAmount(c.amount);
  const DrawList dl = BuildDrawList(root);
  // A fill of zero must produce no batch at all, so there is no geometry left to check.
  if (c.expectedArea == 0.f) {
    EXPECT_TRUE(dl.batches.empty());
    return;
  }
  ASSERT_EQ(dl.batches.size(), 1u);
  const DrawBatch& b = dl.batches[0];
  EXPECT_EQ(b.texture, "UI_Image/BattleView/pie");
  // The rectangle has 20000 square pixels at ratio 1, so a quarter is 5000.
  EXPECT_NEAR(TriangleArea(b), c.expectedArea * 200.f * 100.f, 1.f);
  const vec2 centre = ScreenCenter(pie->gameObject());
  for (const UIVertex& v : b.vertices) {
    if (c.quadrantX) {
      // The sign folds both directions into one comparison. The small allowance is for vertices on
      // the centre line, which belong to both sides.
      EXPECT_GE((v.position.x - centre.x) * c.quadrantX, -1e-3f);
    }
    if (c.quadrantY) {
      EXPECT_GE((v.position.y - centre.y) * c.quadrantY, -1e-3f);
    }
    // Texture coordinates follow the positions across the sprite.
    EXPECT_NEAR(v.uv.x, (v.position.x - (centre.x - 100.f)) / 200.f, 1e-4f);
    // Texture coordinates are the position as a fraction of the full rectangle, not of the filled
    // part, so the visible wedge shows the matching piece of the sprite.
    EXPECT_NEAR(v.uv.y, (v.position.y - (centre.y - 50.f)) / 100.f, 1e-4f);
  }
}

// Angles are measured as if the rectangle were a square and then stretched with it. In
// SixteenthFromTop the edge reaches 100 * tan(22.5°), about 41.4 units, at a height of 50, a
// triangle of about 1036 square pixels. A true 22.5 degrees on screen would reach half as far.
// EighthFromRight ends exactly in a corner: 100 * 50 / 2 = 2500, an eighth of 20000.
INSTANTIATE_TEST_SUITE_P(
    Pies, RadialFillTest,
    ::testing::Values(RadialCase{"QuarterFromTopClockwise", 0.25f, Image::Top, true, 0.25f, +1, +1},
                      RadialCase{"QuarterFromTopCounter", 0.25f, Image::Top, false, 0.25f, -1, +1},
                      RadialCase{"QuarterFromBottomClockwise", 0.25f, Image::Bottom, true, 0.25f, -1, -1},
                      RadialCase{"HalfFromLeftClockwise", 0.5f, Image::Left, true, 0.5f, 0, +1},
                      RadialCase{"EighthFromRight", 0.125f, Image::Right, false, 0.125f, +1, +1},
                      // 22.5 degrees from the top axis reaches tan(22.5) of the half width.
                      RadialCase{"SixteenthFromTop", 0.0625f, Image::Top, true, 0.125f * std::tan(0.3926991f), +1, +1},
                      RadialCase{"SevenEighths", 0.875f, Image::Top, true, 0.875f, 0, 0},
                      RadialCase{"Full", 1.f, Image::Top, true, 1.f, 0, 0},
                      RadialCase{"Empty", 0.f, Image::Top, true, 0.f, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsTest, HorizontalFillCutsFromItsOrigin) {
  GameObject* root = MakeCanvas();
  auto* bar = ImageWidget("bar", root, {0.f, 0.f}, {200.f, 20.f});
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->SetFillAmount(0.3f);
  const Rect r = ScreenRect(bar->gameObject());
  // 0 fills from the left edge and 1 from the right.
  for (int origin : {0, 1}) {
    bar->fillOrigin = origin;
    // Copied by value, because the list it comes from is a temporary that is gone after this
    // statement.
    const DrawBatch b = BuildDrawList(root).batches.at(0);
    float lo = 1e9f, hi = -1e9f, uvLo = 1e9f, uvHi = -1e9f;
    for (const UIVertex& v : b.vertices) {
      lo = std::min(lo, v.position.x);
      hi = std::max(hi, v.position.x);
      uvLo = std::min(uvLo, v.uv.x);
      uvHi = std::max(uvHi, v.uv.x);
    }
    SCOPED_TRACE(origin);
    // 0.3 of 200 units at ratio 1. The end at the origin must stay on the rectangle's edge, as the
    // next check shows.
    EXPECT_NEAR(hi - lo, 60.f, 1e-3f);
    EXPECT_NEAR(origin == 0 ? lo : hi, origin == 0 ? r.x : r.xMax(), 1e-3f);
    // The texture span shrinks along with the width, so the bar is cropped and keeps its scale.
    EXPECT_NEAR(uvHi - uvLo, 0.3f, 1e-5f);
    EXPECT_NEAR(origin == 0 ? uvLo : uvHi, origin == 0 ? 0.f : 1.f, 1e-5f);
  }
}

TEST_F(WidgetsTest, VerticalFillAndPreservedAspect) {
  GameObject* root = MakeCanvas();
  auto* gauge = ImageWidget("gauge", root, {0.f, 0.f}, {20.f, 200.f});
  gauge->type = Image::Type::Filled;
  gauge->fillMethod = Image::FillMethod::Vertical;
  gauge->SetFillAmount(0.25f);
  const Rect r = ScreenRect(gauge->gameObject());
  DrawBatch b = BuildDrawList(root).batches.at(0);
  // Vertex 0 of a plain quad is its lower-left corner and vertex 2 the upper-right one, so these
  // two give the whole extent.
  EXPECT_NEAR(b.vertices[0].position.y, r.y, 1e-3f) << "from the bottom";
  // A quarter of the 200-unit height.
  EXPECT_NEAR(b.vertices[2].position.y, r.y + 50.f, 1e-3f);

  // A 64 x 32 sprite in a 100 x 100 rectangle keeps its shape, centred.
  gauge->type = Image::Type::Simple;
  gauge->SetSprite(FakeSprite("UI_Image/wide", {64, 32}));
  // The sprite is twice as wide as it is high. The width limits it, so it is drawn 100 x 50 with
  // 25 units free above and below.
  gauge->preserveAspect = true;
  gauge->gameObject()->rectTransform()->SetSizeDelta({100.f, 100.f});
  const Rect sq = ScreenRect(gauge->gameObject());
  b = BuildDrawList(root).batches.at(0);
  EXPECT_NEAR(b.vertices[0].position.x, sq.x, 1e-3f);
  EXPECT_NEAR(b.vertices[2].position.x, sq.xMax(), 1e-3f);
  EXPECT_NEAR(b.vertices[0].position.y, sq.y + 25.f, 1e-3f);
  EXPECT_NEAR(b.vertices[2].position.y, sq.y + 75.f, 1e-3f);
}

TEST_F(WidgetsTest, SlicedImageKeepsItsBorders) {
  GameObject* root = MakeCanvas();
  auto* panel = ImageWidget("panel", root, {0.f, 0.f}, {200.f, 100.f});
  panel->SetSprite(FakeSprite("UI_Image/Common/panel", {64, 64}, {10.f, 12.f, 14.f, 16.f}));
  panel->type = Image::Type::Sliced;
  const Rect r = ScreenRect(panel->gameObject());
  DrawBatch b = BuildDrawList(root).batches.at(0);
  // A grid of three by three quads, two triangles each.
  EXPECT_EQ(b.indices.size(), 9u * 6u);
  std::set<float> xs, us;
  for (const UIVertex& v : b.vertices) {
    // Rounded before going into the set, so that equal edges computed along different routes
    // collapse into one value.
    xs.insert(std::round((v.position.x - r.x) * 100.f) / 100.f);
    us.insert(std::round(v.uv.x * 10000.f) / 10000.f);
  }
  // The borders keep their size in units, 10 on the left and 14 on the right (200 - 14 = 186), and
  // the middle takes the rest.
  EXPECT_EQ(xs, (std::set<float>{0.f, 10.f, 186.f, 200.f}));
  // On the texture side the cuts are at fractions of the 64-pixel sprite: 10 / 64 from the left
  // and 14 / 64 from the right.
  EXPECT_EQ(us, (std::set<float>{0.f, std::round(10.f / 64.f * 10000.f) / 10000.f,
                                 std::round((1.f - 14.f / 64.f) * 10000.f) / 10000.f, 1.f}));
  EXPECT_NEAR(TriangleArea(b), 200.f * 100.f, 0.5f);

  // Narrower than its borders: the borders shrink in proportion, nothing overlaps.
  panel->gameObject()->rectTransform()->SetSizeDelta({12.f, 100.f});
  b = BuildDrawList(root).batches.at(0);
  EXPECT_NEAR(TriangleArea(b), 12.f * 100.f, 0.5f);
  EXPECT_EQ(b.indices.size(), 6u * 6u) << "the empty middle column is left out";
}

// ---- draw list -----------------------------------------------------------------

TEST_F(WidgetsTest, DrawListFollowsDepthFirstOrderAndBatchesNeighbours) {
  GameObject* root = MakeCanvas();
  auto* bg = ImageWidget("bg", root, {0.f, 0.f}, {640.f, 1136.f});
  auto* a = ImageWidget("a", root, {-100.f, 0.f}, {50.f, 50.f});
  auto* a1 = ImageWidget("a1", a->gameObject(), {0.f, 0.f}, {20.f, 20.f});
  auto* b = ImageWidget("b", root, {100.f, 0.f}, {50.f, 50.f});
  auto* hidden = ImageWidget("hidden", root, {0.f, 0.f}, {50.f, 50.f});
  auto* off = ImageWidget("off", root, {0.f, 0.f}, {50.f, 50.f});
  auto* clear = ImageWidget("clear", root, {0.f, 0.f}, {50.f, 50.f});
  (void)bg;
  // a and b share a texture and a1 does not, so whether a and b can be batched depends on a1
  // alone.
  a->SetSprite(FakeSprite("X"));
  b->SetSprite(FakeSprite("X"));
  a1->SetSprite(FakeSprite("Y"));
  // This line and the two after it take a graphic out of the list in three ways: an inactive
  // object, a disabled component and an alpha of zero.
  hidden->gameObject()->SetActive(false);
  off->SetEnabled(false);
  clear->color.w = 0.f;

  DrawList dl = BuildDrawList(root);
  // a1 is a child of a and is therefore drawn after a and before a's next sibling.
  EXPECT_EQ(SourceNames(dl), (std::vector<std::string>{"bg", "a", "a1", "b"}));
  EXPECT_EQ(dl.batches.size(), 4u) << "a1 sits between a and b, so they cannot share a batch";
  // Four quads of two triangles, so the three hidden graphics add none.
  EXPECT_EQ(dl.triangleCount(), 8u);
  EXPECT_EQ(dl.screenSize, glm::ivec2(640, 1136));

  a1->gameObject()->SetActive(false);
  dl = BuildDrawList(root);
  ASSERT_EQ(dl.batches.size(), 2u);
  // With a1 gone, a and b follow one another. The background has no sprite and stays in a batch of
  // its own.
  EXPECT_EQ(dl.batches[1].sources.size(), 2u) << "neighbours with one texture share a batch";
  EXPECT_EQ(dl.batches[1].texture, "X");

  b->gameObject()->SetAsFirstSibling();
  // The first sibling is drawn first, which puts b behind the background and parts it from a
  // again.
  EXPECT_EQ(SourceNames(BuildDrawList(root)), (std::vector<std::string>{"b", "bg", "a"}));
}

// Compares two lists field by field, with exact equality and no tolerance, since both come from
// the same scene and should follow the same arithmetic.
void ExpectSameList(const DrawList& got, const DrawList& want) {
  EXPECT_EQ(got.screenSize, want.screenSize);
  // The size checks are asserted because the loops index both lists by one counter. An assertion
  // here leaves this helper only, not the test that called it.
  ASSERT_EQ(got.batches.size(), want.batches.size());
  for (size_t i = 0; i < got.batches.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "batch " << i);
    const DrawBatch &g = got.batches[i], &w = want.batches[i];
    EXPECT_EQ(g.material, w.material);
    EXPECT_EQ(g.materialName, w.materialName);
    EXPECT_EQ(g.texture, w.texture);
    EXPECT_EQ(g.holeCenter, w.holeCenter);
    EXPECT_EQ(g.holeRadius, w.holeRadius);
    EXPECT_EQ(g.clip, w.clip);
    // The rectangle has meaning only when clipping is on, so a leftover value in an unclipped
    // batch is not held against it.
    if (w.clip) ExpectRectNear(g.clipRect, w.clipRect, 0.f);
    ASSERT_EQ(g.vertices.size(), w.vertices.size());
    for (size_t v = 0; v < g.vertices.size(); ++v) {
      EXPECT_EQ(g.vertices[v].position, w.vertices[v].position);
      EXPECT_EQ(g.vertices[v].uv, w.vertices[v].uv);
      EXPECT_EQ(g.vertices[v].color, w.vertices[v].color);
    }
    EXPECT_EQ(g.indices, w.indices);
    EXPECT_EQ(g.sources, w.sources);
  }
}

// A list built again in the storage of earlier ones (as each drawn frame does) is the
// list a fresh build gives, whatever the earlier ones held: a kept batch's texture,
// clip, material or vertices never leak into the next.
TEST_F(WidgetsTest, AListBuiltInKeptStorageIsAFreshList) {
  GameObject* root = MakeCanvas();
  auto* port = Widget("port", root, {0.f, 100.f}, {300.f, 200.f});
  port->AddComponent<RectMask2D>();
  // Wider than the 300-unit port, so its batch carries a clip, one of the settings that could leak
  // into a reused batch.
  auto* inside = ImageWidget("inside", port, {0.f, 0.f}, {400.f, 50.f});
  auto* a = ImageWidget("a", root, {-100.f, -200.f}, {50.f, 50.f});
  auto* b = ImageWidget("b", root, {100.f, -200.f}, {50.f, 50.f});
  auto* mask = Widget("mask", root, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f})->AddComponent<Image>();
  // Gives the mask a material with a hole, so one batch in the list has a kind, centre and radius
  // that its neighbours lack.
  mask->Configure(nlohmann::json::parse(
      R"({"color": [0, 0, 0, 0.7], "material": {"shader": "UI/CircleHoleMask", "floats": {"_Radius": 80},
          "vectors": {"_Center": [0, 0, 0, 0]}}})"));
  inside->SetSprite(FakeSprite("In"));
  a->SetSprite(FakeSprite("X"));
  b->SetSprite(FakeSprite("X"));
  // The changes add up; none is undone unless a later entry does it. The first state has three
  // batches: clipped, shared and mask. Hiding the port moves the others into slots that held
  // different kinds, and switching the root off empties the list. In between, moving a to the end
  // splits it from b and needs a fourth batch.
  const std::function<void()> states[] = {
      [] {},
      [&] { port->SetActive(false); },
      [&] {
        // A different texture on b ends the batch it shared with a.
        b->SetSprite(FakeSprite("Y"));
        mask->gameObject()->SetActive(false);
      },
      [&] {
        port->SetActive(true);
        mask->gameObject()->SetActive(true);
        // a is now drawn after the mask, so a plain batch follows one with a hole.
        a->gameObject()->SetAsLastSibling();
      },
      [&] { root->SetActive(false); },
      [&] {
        root->SetActive(true);
        a->color = {0.2f, 0.4f, 0.6f, 1.f};
      },
  };
  // Lives outside the loop on purpose, so its storage carries over from state to state.
  DrawList kept;
  for (size_t i = 0; i < std::size(states); ++i) {
    SCOPED_TRACE(::testing::Message() << "state " << i);
    states[i]();
    // Fills the kept list in place, while the overload in the next line returns a new one to
    // compare with.
    BuildDrawListAll(kept);
    ExpectSameList(kept, BuildDrawListAll());
  }
}

TEST_F(WidgetsTest, MaskMaterialGivesTheHoleInPixelsFromTheScreenCentre) {
  GameObject* root = MakeCanvas({1080, 1920});
  auto* mask = Widget("img_mask", root, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f})->AddComponent<Image>();
  mask->Configure(nlohmann::json::parse(
      R"({"color": [0, 0, 0, 0.7], "material": {"shader": "UI/CircleHoleMask", "floats": {"_Radius": 0},
          "vectors": {"_Center": [0, 0, 0, 0]}}})"));
  ASSERT_NE(mask->material(), nullptr);
  // Changed after the material was configured. The list built below must use the current values,
  // not those from the JSON.
  mask->material()->SetVector("_Center", {100.f, 50.f, 0.f, 0.f});
  mask->material()->SetFloat("_Radius", 90.f);
  const DrawList dl = BuildDrawList(root);
  ASSERT_EQ(dl.batches.size(), 1u);
  const DrawBatch& b = dl.batches[0];
  EXPECT_EQ(b.material, DrawMaterial::CircleHoleMask);
  EXPECT_EQ(b.materialName, "") << "a known material is named by its kind alone";
  const float s = 1080.f / 640.f;
  // The centre is in layout units from the middle of the screen, so it is scaled and then added:
  // 540 + 168.75 = 708.75.
  EXPECT_NEAR(b.holeCenter.x, 540.f + 100.f * s, 1e-3f);
  EXPECT_NEAR(b.holeCenter.y, 960.f + 50.f * s, 1e-3f);
  // The radius scales the same way, 90 * 1.6875 = 151.875 pixels.
  EXPECT_NEAR(b.holeRadius, 90.f * s, 1e-3f);
  EXPECT_NEAR(TriangleArea(b), 1080.f * 1920.f, 5.f) << "the mask covers the whole screen";
}

// ---- text ----------------------------------------------------------------------

std::shared_ptr<engine::Font> FakeFont() {
  auto f = std::make_shared<engine::Font>();
  f->texturePath = "fonts/Latin";
  f->distanceField = true;
  f->distanceFieldSpread = 4.f;
  // Equal to the font size most tests use, so the glyph numbers below are layout units without
  // further scaling.
  f->baseSize = 20;
  f->lineHeight = 24;
  std::vector<engine::CharacterInfo> chars;
  // Just these four letters and the space exist in the font. Each advances by 10, which makes line
  // widths easy to count.
  for (char32_t c : std::u32string(U"ABCD ")) {
    engine::CharacterInfo ci;
    ci.index = static_cast<int>(c);
    ci.advance = 10;
    // The space has an advance but no box or texture area, so it moves the pen and draws nothing.
    if (c != U' ') {
      // Glyph 8 wide, 16 tall, 2 below the line's top, as the glyph baker writes it.
      ci.minX = 1;
      ci.maxX = 9;
      ci.minY = -18;
      ci.maxY = -2;
      // The letters sit side by side in the texture, a tenth of its width each: A from 0 to 0.1, D
      // from 0.3 to 0.4.
      const float u = 0.1f * static_cast<float>(c - U'A');
      ci.uvBottomLeft = {u, 0.f};
      ci.uvBottomRight = {u + 0.1f, 0.f};
      ci.uvTopLeft = {u, 0.5f};
      ci.uvTopRight = {u + 0.1f, 0.5f};
    }
    chars.push_back(ci);
  }
  f->SetCharacterInfo(chars);
  return f;
}

// A text drawn frame after frame keeps its lines between frames; each change to what
// they depend on (the text, the size, wrapping, the width, the font and its glyphs)
// draws what a text made afresh with those settings draws.
TEST_F(WidgetsTest, ADrawnTextFollowsEveryChangeItsLinesDependOn) {
  // Each change is applied to a long-lived text, which is then compared with a new one built from
  // the same settings. A stale cached line shows up as a vertex that differs.
  GameObject* root = MakeCanvas();
  // The settings a new text is built from. The changes below update them along with the kept text,
  // so the two cannot drift apart.
  struct Settings {
    std::shared_ptr<engine::Font> font = FakeFont();
    std::string text = "AB CD AB";
    int size = 20;
    bool wrap = true;
    // At 10 units a letter, 35 units hold three characters, so the starting text wraps into "AB",
    // "CD" and "AB".
    float width = 35.f;
  } now;
  // Reads the settings at the time of the call, because it captures by reference.
  auto make = [&](const char* name) {
    auto* t = Widget(name, root, {0.f, 0.f}, {now.width, 100.f})->AddComponent<Text>();
    t->SetFont(now.font);
    t->SetFontSize(now.size);
    t->SetText(now.text);
    t->wrap = now.wrap;
    return t;
  };
  Text* kept = make("kept");
  // Only one of the two texts is active at a time, so the canvas draws just that one.
  auto drawn = [&] {
    const DrawList dl = BuildDrawList(root);
    EXPECT_EQ(dl.batches.size(), 1u);
    // The check above does not stop the test, so an empty list must be handled here before its
    // first batch is read.
    return dl.batches.empty() ? std::vector<UIVertex>{} : dl.batches[0].vertices;
  };
  // Makes glyphs with another advance and height, so that a change of glyphs alters line widths
  // and, where measured from them, line heights.
  auto glyphs = [](int advance, int top) {
    std::vector<engine::CharacterInfo> chars;
    for (char32_t c : std::u32string(U"ABCD ")) {
      engine::CharacterInfo ci;
      ci.index = static_cast<int>(c);
      ci.advance = advance;
      if (c != U' ') {
        ci.maxX = advance - 1;
        ci.minY = -4;
        ci.maxY = top;
        ci.uvTopRight = {0.1f, 0.5f};
      }
      chars.push_back(ci);
    }
    return chars;
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The assignments inside the calls update the shared settings and the kept text in one step. The
  // entries that touch only now.font alter the font object both texts use. The kept text gets no
  // call then, so it has to notice the change by itself.
  const Change changes[] = {
      {"nothing", [] {}},
      {"the text", [&] { kept->SetText(now.text = "ABCD A"); }},
      {"the font size", [&] { kept->SetFontSize(now.size = 30); }},
      {"wrapping off", [&] { kept->wrap = now.wrap = false; }},
      {"wrapping on", [&] { kept->wrap = now.wrap = true; }},
      {"the width",
       [&] {
         // 70 units hold seven characters at the first advance, but the font size is 30 by now, so
         // the line breaks depend on this change and the earlier ones together.
         kept->gameObject()->rectTransform()->SetSizeDelta({now.width = 70.f, 100.f});
       }},
      {"the glyphs", [&] { now.font->SetCharacterInfo(glyphs(14, 12)); }},
      {"lines measured from the glyphs", [&] { now.font->lineHeight = 0; }},
      {"the glyphs again", [&] { now.font->SetCharacterInfo(glyphs(9, 20)); }},
      {"the baked size", [&] { now.font->baseSize = 40; }},
      {"another font", [&] { kept->SetFont(now.font = FakeFont()); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    // Drawn before the new text exists, so the kept one has to react to the change by its own
    // means.
    const std::vector<UIVertex> got = drawn();
    // Hides the kept text so that the canvas draws the new one alone.
    kept->gameObject()->SetActive(false);
    Text* fresh = make("fresh");
    const std::vector<UIVertex> want = drawn();
    // Removed at once rather than at the end of the frame, so that the next round again finds a
    // single active text.
    world().DestroyImmediate(fresh->gameObject());
    kept->gameObject()->SetActive(true);
    // Asserted, because the loop reads both lists with one index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t v = 0; v < got.size(); ++v) {
      EXPECT_EQ(got[v].position, want[v].position) << "vertex " << v;
      EXPECT_EQ(got[v].uv, want[v].uv) << "vertex " << v;
    }
  }
}

TEST_F(WidgetsTest, TextWrapsAlignsAndDrawsGlyphsFromTheFont) {
  GameObject* root = MakeCanvas({1080, 1920});
  auto* t = Widget("txt_Guide", root, {0.f, 0.f}, {35.f, 100.f})->AddComponent<Text>();
  t->SetFont(FakeFont());
  t->SetFontSize(20);
  t->SetText("AB CD");
  t->alignment = TextAnchor::MiddleCenter;
  t->outlineColor = {0.f, 0.f, 0.f, 1.f};
  t->outlineWidth = 2.f;

  // The width is given in layout units. "AB CD" would need 50 and has 35, so it breaks at the
  // space, which belongs to neither line.
  const auto lines = t->Layout(35.f);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].chars, U"AB");
  EXPECT_EQ(lines[1].chars, U"CD");
  EXPECT_FLOAT_EQ(lines[0].width, 20.f);
  EXPECT_FLOAT_EQ(t->lineHeight(), 24.f);

  const DrawList dl = BuildDrawList(root);
  ASSERT_EQ(dl.batches.size(), 1u);
  const DrawBatch& b = dl.batches[0];
  EXPECT_EQ(b.material, DrawMaterial::Text);
  EXPECT_EQ(b.texture, "fonts/Latin");
  // The outline is set in layout units and reaches the batch in pixels: 2 * 1.6875 = 3.375.
  EXPECT_NEAR(b.outlineWidth, 2.f * 1080.f / 640.f, 1e-4f);
  EXPECT_TRUE(b.distanceField);
  EXPECT_NEAR(b.distanceSpread, 4.f * 1080.f / 640.f, 1e-4f) << "baked pixels scaled to the screen";
  ASSERT_EQ(b.vertices.size(), 16u);  // four glyphs, the space draws nothing
  // First glyph "A": the 20-unit line is centred in 35 units; the two lines centred in 100.
  const float s = 1080.f / 640.f;
  const Rect r = ScreenRect(t->gameObject());
  // Half of what the line leaves free, (35 - 20) / 2 = 7.5.
  const float lineLeft = r.x + 7.5f * s;
  // The glyph's box runs from 1 to 9 within its advance of 10, which gives the left and right
  // edges.
  EXPECT_NEAR(b.vertices[0].position.x, lineLeft + 1.f * s, 1e-3f);
  EXPECT_NEAR(b.vertices[1].position.x, lineLeft + 9.f * s, 1e-3f);
  // Two lines of 24 are 48 units, so the block starts 24 above the middle of the 100-unit box.
  const float blockTop = r.y + (50.f + 24.f) * s;
  // The 16-unit glyph is centred in its 24-unit line.
  EXPECT_NEAR(b.vertices[2].position.y, blockTop - 4.f * s, 1e-3f);
  // Four units are free above and below the glyph, so it spans 4 to 20 below the line's top. Its
  // baked offsets alone would have given 2 to 18.
  EXPECT_NEAR(b.vertices[0].position.y, blockTop - 20.f * s, 1e-3f);
  EXPECT_EQ(b.vertices[0].uv, vec2(0.f, 0.f));
  // Vertices 0 and 2 are opposite corners, lower-left and upper-right, and take the matching
  // corners of A's texture area.
  EXPECT_EQ(b.vertices[2].uv, vec2(0.1f, 0.5f));
  // Second line "C", one line lower.
  EXPECT_NEAR(b.vertices[8].position.y, blockTop - 24.f * s - 20.f * s, 1e-3f);
}

// A text with the lines expected at one width and its preferred size.
struct MeasureCase {
  const char* name;
  const char* text;
  float width;  // 0 = no wrapping
  std::vector<std::u32string> lines;
  // PreferredSize takes no width, so this does not follow the width above: "Go to war" is 90 x 24
  // here although it makes two lines at 55.
  vec2 preferred;
};
void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class FallbackMeasureTest : public UiTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(FallbackMeasureTest, MeasuresWithoutAFont) {
  const MeasureCase& c = GetParam();
  MakeCanvas();
  // The box is 100 units wide, enough for the longest sample, which is 90.
  auto* t = Widget("t", nullptr, {0.f, 0.f}, {100.f, 100.f})->AddComponent<Text>();
  t->SetFontSize(20);
  t->SetText(c.text);
  std::vector<std::u32string> got;
  for (const auto& l : t->Layout(c.width)) got.push_back(l.chars);
  EXPECT_EQ(got, c.lines);
  EXPECT_EQ(t->PreferredSize(), c.preferred);
}

// Wide characters may be split between any two: at 45 units two of 20 fit and a third does not.
// Latin text breaks at a space where it can, and inside a word only when the word alone is too
// long, as "Rewards" is at 30.
INSTANTIATE_TEST_SUITE_P(
    Texts, FallbackMeasureTest,
    ::testing::Values(MeasureCase{"Latin", "abc", 0.f, {U"abc"}, {30.f, 24.f}},
                      MeasureCase{"Wide", "中文", 0.f, {U"中文"}, {40.f, 24.f}},
                      MeasureCase{"WrapsBetweenWideCharacters", "已领取了", 45.f, {U"已领", U"取了"}, {80.f, 24.f}},
                      MeasureCase{"WrapsAtSpaces", "Go to war", 55.f, {U"Go to", U"war"}, {90.f, 24.f}},
                      MeasureCase{"LongWordBreaksAnyway", "Rewards", 30.f, {U"Rew", U"ard", U"s"}, {70.f, 24.f}},
                      MeasureCase{"Newlines", "a\nbb", 0.f, {U"a", U"bb"}, {20.f, 48.f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsTest, TextWithoutAFontDrawsNothingButKeepsItsString) {
  GameObject* root = MakeCanvas();
  auto* t = Widget("txt", root, {0.f, 0.f}, {100.f, 40.f})->AddComponent<Text>();
  // There is no such font here. The text must carry on without glyphs rather than fail, and its
  // string must still reach the dump.
  t->SetFont("fonts/Missing");
  t->SetText("Wave 1/10");
  EXPECT_TRUE(BuildDrawList(root).batches.empty());
  EXPECT_EQ(DumpCanvas(root)["objects"][0]["text"], "Wave 1/10");
}

TEST_F(WidgetsTest, RotatedImageTurnsCounterClockwiseAboutItsPivot) {
  GameObject* root = MakeCanvas({1080, 1920});
  auto* board = ImageWidget("img_Board", root, {0.f, 0.f}, {200.f, 100.f});
  // With the pivot in the lower-left corner, that corner should stay fixed while the opposite one
  // shows the direction of the turn.
  board->gameObject()->rectTransform()->SetPivot({0.f, 0.f});
  const vec2 pivot = PivotScreenPosition(board->gameObject());
  const float s = 1080.f / 640.f;
  struct Turn {
    float degrees;
    vec2 farCorner;  // where the local corner (200, 100) lands, in layout units from the pivot
  };
  // A quarter turn counter-clockwise takes (x, y) to (-y, x), so (200, 100) lands on (-100, 200).
  // 5130 is 14 * 360 + 90 and must look the same, so angles beyond a full turn are accepted.
  for (const Turn& t : {Turn{0.f, {200.f, 100.f}}, Turn{90.f, {-100.f, 200.f}}, Turn{5130.f, {-100.f, 200.f}},
                        Turn{-90.f, {100.f, -200.f}}}) {
    board->gameObject()->transform().localEulerAngles = {0.f, 0.f, t.degrees};
    const DrawBatch b = BuildDrawList(root).batches.at(0);
    SCOPED_TRACE(t.degrees);
    // Vertex 0 is the local lower-left corner, here the pivot itself.
    EXPECT_NEAR(b.vertices[0].position.x, pivot.x, 1e-2f) << "the pivot corner stays put";
    EXPECT_NEAR(b.vertices[2].position.x, pivot.x + t.farCorner.x * s, 1e-2f);
    EXPECT_NEAR(b.vertices[2].position.y, pivot.y + t.farCorner.y * s, 1e-2f);
  }
}

// ---- colour target -------------------------------------------------------------

TEST_F(WidgetsTest, GraphicsAreColourTargets) {
  GameObject* root = MakeCanvas();
  auto* img = ImageWidget("img", root, {0.f, 0.f}, {10.f, 10.f});
  // The search is by interface, without naming the concrete widget type.
  engine::IColorTarget* target = img->gameObject()->GetComponent<engine::IColorTarget>();
  // The cast matters for the comparison: the interface part of an object can have a different
  // address from the object itself.
  ASSERT_EQ(target, static_cast<engine::IColorTarget*>(img)) << "found the way clips and tweens look for it";
  target->SetColor({0.2f, 0.4f, 0.6f, 0.8f});
  EXPECT_EQ(target->GetColor(), vec4(0.2f, 0.4f, 0.6f, 0.8f));
  EXPECT_EQ(BuildDrawList(root).batches.at(0).vertices.at(0).color, vec4(0.2f, 0.4f, 0.6f, 0.8f));
}

// ---- sprites from files ----------------------------------------------------------

class SpriteFileTest : public UiTest {
 protected:
  // Writes a small PNG and an atlas that cuts a piece out of it into a temporary directory, and
  // makes that directory the resource root. The base set-up runs first, because the world it
  // prepares is used at the end.
  void SetUp() override {
    UiTest::SetUp();
    dir = MakeTempDir("ui-sprites");
    std::filesystem::create_directories(dir / "UI_Image");
    // 37 x 21 opaque white pixels of four bytes. The sides are unequal and odd, so mixing up width
    // and height would show.
    std::vector<unsigned char> pixels(37 * 21 * 4, 255);
    ASSERT_TRUE(stbi_write_png((dir / "UI_Image/icon.png").string().c_str(), 37, 21, 4, pixels.data(), 37 * 4));
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a test can load it.
    std::ofstream(dir / "UI_Image/Atlas.json")
        << R"({"texture": "UI_Image/icon", "sprites": {"star": {"rect": [4, 2, 10, 6], "border": [1, 2, 3, 4]}}})";
    world().resources().SetRoot(dir);
  }
  void TearDown() override {
    // The base tears down first, and the files go after it.
    UiTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(SpriteFileTest, NativeSizeComesFromThePngHeader) {
  GameObject* root = MakeCanvas();
  // The anchors span 0.6 of the canvas, so the object starts at 384 x 681.6 units. SetNativeSize
  // has to cancel that stretch to arrive at 37 x 21.
  GameObject* obj = Widget("icon", root, {0.f, 0.f}, {0.f, 0.f}, {0.2f, 0.2f}, {0.8f, 0.8f});
  auto* img = obj->AddComponent<Image>();
  img->SetSprite("UI_Image/icon");
  ASSERT_TRUE(img->sprite()->loaded);
  img->SetNativeSize();
  const Rect r = LayoutRect(obj);
  EXPECT_FLOAT_EQ(r.width, 37.f);
  EXPECT_FLOAT_EQ(r.height, 21.f);
  EXPECT_EQ(img->spriteName(), "UI_Image/icon");
  // Compares addresses: a second load by the same name has to return the same sprite object.
  EXPECT_EQ(LoadSprite("UI_Image/icon").get(), img->sprite()) << "sprites are cached";
}

TEST_F(SpriteFileTest, AtlasEntriesAndMissingSprites) {
  // The part before # names the atlas file and the part after it the entry.
  auto star = LoadSprite("UI_Image/Atlas#star");
  ASSERT_TRUE(star->loaded);
  EXPECT_EQ(star->texture, "UI_Image/icon");
  // The atlas counts y from the top of the image and the sprite from the bottom, so y becomes 21 -
  // 2 - 6 = 13.
  EXPECT_EQ(star->pixelRect, (Rect{4.f, 21.f - 2.f - 6.f, 10.f, 6.f}));
  EXPECT_EQ(star->border, vec4(1.f, 2.f, 3.f, 4.f));
  // Texture coordinates are fractions of the whole 37 x 21 image, not of the entry.
  EXPECT_NEAR(star->uv().x, 4.f / 37.f, 1e-6f);
  EXPECT_NEAR(star->uv().height, 6.f / 21.f, 1e-6f);

  GameObject* root = MakeCanvas();
  auto* img = ImageWidget("img", root, {0.f, 0.f}, {50.f, 50.f});
  img->SetSprite("UI_Image/none");
  // A missing image still gives a sprite object, marked as not loaded, so the pointer can be read
  // here.
  EXPECT_FALSE(img->sprite()->loaded);
  EXPECT_EQ(img->spriteName(), "UI_Image/none") << "the name survives for dumps";
  img->SetNativeSize();
  EXPECT_FLOAT_EQ(LayoutRect(img->gameObject()).width, 50.f) << "an unknown size leaves the rectangle alone";
  // An unknown entry in an atlas that exists, and a path leading out of the resource root, both
  // end as sprites that are not loaded.
  EXPECT_FALSE(LoadSprite("UI_Image/Atlas#nothing")->loaded);
  EXPECT_FALSE(LoadSprite("../outside")->loaded);
}

// ---- scroll view ---------------------------------------------------------------

class ScrollTest : public UiTest {
 protected:
  // The content is 1200 wide in a 600-wide view, so its x runs from 0 at the left end to -600 at
  // the right end. The tests below take their limits from these numbers.
  void SetUp() override {
    UiTest::SetUp();
    root = MakeCanvas();
    view = Widget("list_SG", root, {0.f, 0.f}, {600.f, 300.f});
    // A graphic for touches to land on, since a drag starts on the view itself.
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    content = Widget("Content", view, {0.f, 0.f}, {1200.f, 0.f}, {0.f, 0.f}, {0.f, 1.f});
    // With the pivot on its left edge and the anchors on the view's, an x of 0 means the left
    // edges meet.
    content->rectTransform()->SetPivot({0.f, 0.5f});
    scroll->content = content;
    // Records the horizontal part of each report, so that tests can count the reports as well as
    // read them.
    scroll->onValueChanged.AddListener([this](vec2 p) { positions.push_back(p.x); });
    Step();
  }
  // Drags horizontally by `units` layout units over `frames` frames, then releases.
  void Drag(float units, int frames) {
    const vec2 s = ScreenCenter(view);
    Press(s);
    // The first move of 11 units starts the drag and is not part of the distance the content
    // travels, so it is added to the later points as well.
    Move(s + vec2(units > 0 ? 11.f : -11.f, 0.f));
    Step();
    for (int i = 1; i <= frames; ++i) {
      // Spreads the distance evenly over the frames. Drag(200, 4) moves to 61, 111, 161 and 211
      // from the start, one frame apart, which also gives the scroll a speed to measure.
      Move(s + vec2((units > 0 ? 11.f : -11.f) + units * float(i) / float(frames), 0.f));
      Step();
    }
    // Lifts at the last point reached, so the release itself adds no movement.
    Release(s + vec2((units > 0 ? 11.f : -11.f) + units, 0.f));
  }
  float x() const { return content->rectTransform()->anchoredPosition.x; }
  GameObject* root = nullptr;
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<float> positions;
};

TEST_F(ScrollTest, ElasticEndsSpringBackAfterRelease) {
  // Without inertia, the movement after the release comes from the spring alone.
  scroll->inertia = false;
  Drag(200.f, 4);
  const float stretched = x();
  // The content starts at its left end, so pulling right stretches it straight away.
  EXPECT_GT(stretched, 0.f);
  EXPECT_LT(stretched, 200.f) << "pulling past the end meets resistance";
  Step();
  StepSeconds(1.0);
  EXPECT_NEAR(x(), 0.f, 0.5f);
  EXPECT_NEAR(scroll->normalizedPosition().x, 0.f, 1e-3f);
}

TEST_F(ScrollTest, ClampedContentNeverLeavesItsBounds) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->inertia = false;
  Drag(200.f, 4);
  // The content is at its left end already and may not follow the finger to the right at all.
  EXPECT_FLOAT_EQ(x(), 0.f);
  Step();
  Drag(-900.f, 6);
  Step();
  // 900 units were asked for, but the range ends at 600 - 1200 = -600, which is normalized
  // position 1.
  EXPECT_FLOAT_EQ(x(), -600.f);
  EXPECT_NEAR(scroll->normalizedPosition().x, 1.f, 1e-4f);
}

TEST_F(ScrollTest, InertiaCarriesTheContentOnAndSlowsToAStop) {
  // Without bounds no spring or clamp interferes, so the slowing down is due to inertia alone.
  scroll->movementType = ScrollRect::MovementType::Unrestricted;
  Drag(-300.f, 5);
  Step();
  const float released = x();
  Step(10);
  const float coasted = x();
  EXPECT_LT(coasted, released - 1.f) << "keeps moving after the finger lifts";
  // The speed is compared between two moments, so the test does not depend on the exact rate of
  // decay.
  const float speed1 = std::abs(scroll->velocity.x);
  Step(10);
  EXPECT_LT(std::abs(scroll->velocity.x), speed1);
  StepSeconds(6.0);
  // Exactly zero, so the decay must end in a stop and not go on with ever smaller values. The
  // checks after it rely on this to find the content at rest.
  EXPECT_EQ(scroll->velocity, vec2(0.f));
  const float rest = x();
  Step(5);
  EXPECT_EQ(x(), rest);
}

TEST_F(ScrollTest, NormalizedPositionMovesTheContentAndReports) {
  scroll->SetNormalizedPosition({1.f, 0.f});
  // Position 1 is the far end of the 600-unit range, and 0.25 a quarter of it, -150.
  EXPECT_NEAR(x(), -600.f, 1e-3f);
  scroll->SetNormalizedPosition({0.25f, 0.f});
  EXPECT_NEAR(x(), -150.f, 1e-3f);
  // One report for each call. The frame run in the set-up must not have added one.
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_NEAR(positions[1], 0.25f, 1e-5f);
}

TEST_F(WidgetsTest, VerticalClampedListStopsAtBothEnds) {
  GameObject* root = MakeCanvas();
  GameObject* view = Widget("list_Mission", root, {0.f, 0.f}, {400.f, 300.f});
  view->AddComponent<Image>();
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->inertia = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // Anchored along the view's top edge, with a height of 900 against the view's 300, which leaves
  // 600 units to scroll.
  GameObject* content = Widget("Content", view, {0.f, 0.f}, {0.f, 900.f}, {0.f, 1.f}, {1.f, 1.f});
  content->rectTransform()->SetPivot({0.5f, 1.f});
  scroll->content = content;
  Step();
  // Vertically the scale runs upwards: 1 is the top and 0 the bottom.
  EXPECT_NEAR(scroll->normalizedPosition().y, 1.f, 1e-4f) << "starts at the top";
  // A vertical version of the fixture's drag, done within one frame. The first 11 units start the
  // drag, and the content then follows dy alone.
  auto drag = [&](float dy) {
    const vec2 s = ScreenCenter(view);
    Press(s);
    Move(s + vec2(0.f, dy > 0 ? 11.f : -11.f));
    Move(s + vec2(0.f, (dy > 0 ? 11.f : -11.f) + dy));
    Release(s + vec2(0.f, (dy > 0 ? 11.f : -11.f) + dy));
    Step();
  };
  drag(-150.f);
  EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition.y, 0.f) << "cannot pull past the top";
  drag(250.f);
  // Dragging up moves the content up by the same amount, which also shows that the first 11 units
  // are not counted.
  EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition.y, 250.f);
  drag(1000.f);
  EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition.y, 600.f) << "the bottom stops at the view's";
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.f, 1e-4f);
  // Horizontal scrolling is off, so x must stay as it was.
  EXPECT_FLOAT_EQ(content->rectTransform()->anchoredPosition.x, 0.f);
}

TEST_F(ScrollTest, ViewportClipsItsChildrenForDrawingAndTouches) {
  auto* card = ImageWidget("card", content, {0.f, 0.f}, {200.f, 200.f});
  // The card hangs on the middle of the content's left edge.
  card->gameObject()->rectTransform()->SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
  // Set after the anchors, because it is measured from them. With a centred pivot the card reaches
  // 100 units to either side of the view's left edge.
  card->gameObject()->rectTransform()->SetAnchoredPosition({0.f, 0.f});  // half outside on the left
  int clicks = 0;
  // Get adds a listener when the object has none, so the result can be used directly.
  PointerListener::Get(card->gameObject())->onClick = [&](PointerEventData&) { ++clicks; };
  const DrawList dl = BuildDrawList(root);
  ASSERT_EQ(dl.batches.size(), 1u);
  EXPECT_TRUE(dl.batches[0].clip);
  // The batch carries the view's screen rectangle as its clip, although the card extends past it
  // on the left.
  ExpectRectNear(dl.batches[0].clipRect, ScreenRect(view));
  const Rect cr = ScreenRect(card->gameObject());
  // 10 units in from the card's left edge is 90 units left of the view: on the card but hidden, so
  // the touch must not reach it.
  Tap({cr.x + 10.f, cr.center().y});  // outside the view
  EXPECT_EQ(clicks, 0);
  Tap({cr.xMax() - 10.f, cr.center().y});
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

using namespace holdout::testing;
using namespace engine::ui;

// Every widget type is registered by name and reads its settings from a template.
class TemplateWidgetsTest : public UiTest {
 protected:
  // Writes one panel template that holds the registered widget types with settings that differ
  // from the defaults where possible, so that a setting that is not read shows up in the test. The
  // numbers in the JSON are those checked below.
  void SetUp() override {
    UiTest::SetUp();
    dir = MakeTempDir("ui-templates");
    std::filesystem::create_directories(dir / "UI");
    std::ofstream(dir / "UI/Panel.json") << R"({
      "name": "Panel",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "EventSystem", "dragThreshold": 24}],
      "children": [
        {"name": "img_mask", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Image", "color": "#00000080", "raycastTarget": false,
                         "material": {"shader": "UI/CircleHoleMask", "floats": {"_Radius": 90},
                                      "vectors": {"_Center": [12, -40, 0, 0]}}}]},
        {"name": "img_power1", "rect": {"sizeDelta": [80, 80]},
         "components": [{"type": "Image", "fillMethod": "Radial360", "fillOrigin": "Top", "fillClockwise": false,
                         "fillAmount": 0.4, "preserveAspect": true}]},
        {"name": "txt_Wave", "rect": {"sizeDelta": [300, 50]},
         "components": [{"type": "Text", "text": "Wave 1/10", "font": "fonts/Main", "fontSize": 30,
                         "alignment": "MiddleRight", "outlineColor": [0, 0, 0, 1], "outlineWidth": 2,
                         "horizontalOverflow": "Overflow", "raycastTarget": false}]},
        {"name": "btn_Go", "rect": {"sizeDelta": [100, 60]},
         "components": [{"type": "Image"}, {"type": "Button", "interactable": false,
                                            "disabledColor": [0.5, 0.5, 0.5, 1]}]},
        {"name": "ZombieBlood", "rect": {"sizeDelta": [200, 20]},
         "components": [{"type": "Slider", "value": 0.6, "fillRect": "Area/Bar"}],
         "children": [{"name": "Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                       "children": [{"name": "Bar", "components": [{"type": "Image"}]}]}]},
        {"name": "list_Cards", "rect": {"sizeDelta": [600, 300]},
         "components": [{"type": "Image"}, {"type": "RectMask2D"},
                        {"type": "ScrollRect", "content": "Content", "vertical": false,
                         "movementType": "Unrestricted", "inertia": false}],
         "children": [{"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                                                   "sizeDelta": [0, 0]},
                       "components": [{"type": "GridLayoutGroup", "cellSize": [200, 280], "spacing": [20, 0],
                                       "constraint": "FixedRowCount", "constraintCount": 1,
                                       "childAlignment": "MiddleLeft"},
                                      {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"}],
                       "children": [{"name": "c0", "components": [{"type": "Image"}]},
                                    {"name": "c1", "components": [{"type": "Image"}]}]}]},
        {"name": "box_Row", "rect": {"sizeDelta": [300, 40]},
         "components": [{"type": "HorizontalLayoutGroup", "spacing": 6, "padding": [4, 0, 0, 0]}],
         "children": [{"name": "r0", "rect": {"sizeDelta": [30, 30]}},
                      {"name": "r1", "rect": {"sizeDelta": [30, 30]}}]},
        {"name": "box_Col", "rect": {"sizeDelta": [100, 300]},
         "components": [{"type": "VerticalLayoutGroup", "spacing": 5}],
         "children": [{"name": "v0", "rect": {"sizeDelta": [30, 30]}},
                      {"name": "v1", "rect": {"sizeDelta": [30, 30]}}]},
        {"name": "img_Any", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "PointerListener"}]}
      ]})";
    // Needs the world from the base set-up, and comes before the test asks for "UI/Panel" by its
    // path under this root.
    world().resources().SetRoot(dir);
  }
  void TearDown() override {
    UiTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(TemplateWidgetsTest, WidgetsReadTheirTemplateSettings) {
  // A template names its component types as text, so a type missing from the registry could not be
  // created from the panel below.
  for (const char* name :
       {"Canvas", "Image", "Text", "Button", "Slider", "ScrollRect", "GridLayoutGroup", "HorizontalLayoutGroup",
        "VerticalLayoutGroup", "ContentSizeFitter", "RectMask2D", "PointerListener", "EventSystem"})
    EXPECT_TRUE(engine::ComponentRegistry::Has(name)) << name;

  GameObject* root = MakeCanvas();
  GameObject* panel = engine::Instantiate("UI/Panel", root);
  // The lookups below are dereferenced directly, so the test stops here if the panel could not be
  // made.
  ASSERT_NE(panel, nullptr);
  // The event system is read through the world and not from the panel, so the template's component
  // has to be the one in force.
  EXPECT_FLOAT_EQ(EventSystem::Current(world())->dragThreshold, 24.f);

  auto* mask = FindByPath(root, "Panel/img_mask")->GetComponent<Image>();
  EXPECT_FALSE(mask->raycastTarget);
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(mask->color.w, 128.f / 255.f, 1e-6f);
  EXPECT_EQ(mask->material()->GetVector("_Center"), vec4(12.f, -40.f, 0.f, 0.f));
  EXPECT_FLOAT_EQ(mask->material()->GetFloat("_Radius"), 90.f);

  auto* pie = FindByPath(root, "img_power1")->GetComponent<Image>();
  // The template gives a fillMethod but no type, so the type has to follow from it.
  EXPECT_EQ(pie->type, Image::Type::Filled) << "a fill method makes a filled image";
  EXPECT_EQ(pie->fillOrigin, Image::Top);
  EXPECT_FALSE(pie->fillClockwise);
  EXPECT_FLOAT_EQ(pie->fillAmount(), 0.4f);
  EXPECT_TRUE(pie->preserveAspect);

  auto* wave = FindByPath(root, "txt_Wave")->GetComponent<Text>();
  EXPECT_EQ(wave->text(), "Wave 1/10");
  // The directory holds no font, yet the path must be kept as written.
  EXPECT_EQ(wave->fontPath(), "fonts/Main");
  EXPECT_EQ(wave->fontSize(), 30);
  EXPECT_EQ(wave->alignment, TextAnchor::MiddleRight);
  EXPECT_FLOAT_EQ(wave->outlineWidth, 2.f);
  // The template's Overflow setting is stored as wrapping turned off.
  EXPECT_FALSE(wave->wrap);

  auto* go = FindByPath(root, "btn_Go")->GetComponent<Button>();
  EXPECT_FALSE(go->interactable());
  // The button starts out disabled, so the colour from its template must be on the target graphic
  // already, without a change of state.
  EXPECT_EQ(go->targetGraphic()->tint(), vec4(0.5f, 0.5f, 0.5f, 1.f));

  auto* blood = FindByPath(root, "ZombieBlood")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(blood->value(), 0.6f);
  // The path "Area/Bar" in the template is relative to the slider's own object, and both objects
  // are created from the same template.
  EXPECT_EQ(blood->fillRect.get(), FindByPath(root, "Panel/ZombieBlood/Area/Bar"));
  // 0.6 of the 200-unit slider, so the value was applied to a fill named by path and not by the
  // default name.
  EXPECT_NEAR(LayoutRect(blood->fillRect.get()).width, 120.f, 1e-3f);

  auto* list = FindByPath(root, "list_Cards")->GetComponent<ScrollRect>();
  EXPECT_EQ(list->content.get(), FindByPath(root, "Panel/list_Cards/Content"));
  EXPECT_EQ(list->movementType, ScrollRect::MovementType::Unrestricted);
  EXPECT_FALSE(list->vertical);
  // The content starts with no width. Two cells of 200 and one gap of 20 make 420, so the fitter
  // and the grid both have to work from their template settings.
  EXPECT_NEAR(LayoutRect(list->content.get()).width, 420.f, 1e-3f) << "fitted to two cells";
  // One cell and one gap, 200 + 20.
  EXPECT_NEAR(LayoutRect(FindByPath(root, "c1")).x - LayoutRect(FindByPath(root, "c0")).x, 220.f, 1e-3f);

  // Left padding 4, the first child's 30 and the spacing 6 put the second child 40 units in.
  EXPECT_NEAR(LayoutRect(FindByPath(root, "r1")).x - LayoutRect(FindByPath(root, "box_Row")).x, 4.f + 30.f + 6.f,
              1e-3f);
  // v0 is the upper one: its lower edge is 5 units above the top of v1.
  EXPECT_NEAR(LayoutRect(FindByPath(root, "v0")).y - LayoutRect(FindByPath(root, "v1")).yMax(), 5.f, 1e-3f);
  EXPECT_NE(FindByPath(root, "img_Any")->GetComponent<PointerListener>(), nullptr);
  // When a listener is there already, Get has to return it and not add a second one.
  EXPECT_EQ(PointerListener::Get(FindByPath(root, "img_Any")),
            FindByPath(root, "img_Any")->GetComponent<PointerListener>());
}

}  // namespace
