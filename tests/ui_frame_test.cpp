// Frames of single objects (FrameOf and what is built on it) against the draw walk's,
// with the chains FrameOf keeps between calls made stale in every way a frame can change.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "ui_fixture.h"

namespace {

using namespace holdout::testing;
using namespace engine::ui;

// The frame the draw walk gives the object: it never reads kept chains.
NodeFrame WalkedFrame(GameObject* root, GameObject* target) {
  NodeFrame found;
  bool seen = false;
  WalkCanvas(
      root, true,
      [&](GameObject& o, const NodeFrame& f) {
        if (&o == target) {
          found = f;
          seen = true;
        }
        return true;
      },
      true);
  EXPECT_TRUE(seen);
  return found;
}

// Exact: a kept frame is the same arithmetic on the same values, so it matches bit for bit.
void ExpectSameFrame(const NodeFrame& got, const NodeFrame& want) {
  EXPECT_EQ(got.local.x, want.local.x);
  EXPECT_EQ(got.local.y, want.local.y);
  EXPECT_EQ(got.local.width, want.local.width);
  EXPECT_EQ(got.local.height, want.local.height);
  EXPECT_EQ(got.toScreen.x, want.toScreen.x);
  EXPECT_EQ(got.toScreen.y, want.toScreen.y);
  EXPECT_EQ(got.toScreen.t, want.toScreen.t);
  EXPECT_EQ(got.toCanvas.t, want.toCanvas.t);
  EXPECT_EQ(got.clipped, want.clipped);
  if (got.clipped && want.clipped) {
    EXPECT_EQ(got.clip.x, want.clip.x);
    EXPECT_EQ(got.clip.width, want.clip.width);
  }
  EXPECT_EQ(got.graphic, want.graphic);
}

NodeFrame Frame(GameObject* o) {
  NodeFrame f;
  EXPECT_TRUE(FrameOf(o, &f));
  return f;
}

// A HUD as the battle has it: a panel under the root, moved, scaled and turned, a
// container stretched over it, and a number inside the container.
class FrameTest : public UiTest {
 public:
  using UiTest::Widget;
  void Build(glm::ivec2 screen, vec2 design = {640.f, 1136.f}) {
    root = MakeCanvas(screen);
    root->GetComponent<Canvas>()->referenceResolution = design;
    panel = Widget("panel", root, {30.f, -40.f}, {500.f, 900.f});
    panel->transform().localScale = {1.25f, 0.8f, 1.f};
    panel->transform().localEulerAngles = {0.f, 0.f, 7.f};
    box = Widget("box", panel, {0.f, 0.f}, {-20.f, -20.f}, {0.f, 0.f}, {1.f, 1.f});
    // At the box's corner, so that resizing the box moves it.
    number = Widget("number", box, {12.f, 34.f}, {80.f, 40.f}, {0.f, 0.f}, {0.f, 0.f});
    number->AddComponent<engine::ui::Image>();
  }
  engine::World& W() { return world(); }
  GameObject* root = nullptr;
  GameObject* panel = nullptr;
  GameObject* box = nullptr;
  GameObject* number = nullptr;
};

struct ScreenCase {
  const char* name;
  glm::ivec2 screen;
  vec2 design;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class FrameScreenTest : public FrameTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(FrameScreenTest, AskedAgainGivesTheWalksFrameAndPlacement) {
  Build(GetParam().screen, GetParam().design);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "made" : "kept");
    ExpectSameFrame(Frame(box), WalkedFrame(root, box));
    ExpectSameFrame(Frame(number), WalkedFrame(root, number));
  }
  // A point taken to the container's frame and back lands where it was.
  const vec2 p{211.f, 640.f};
  const vec2 local = ScreenToLocal(box, p);
  const NodeFrame walked = WalkedFrame(root, box);
  EXPECT_EQ(local, walked.toScreen.Inverse().Apply(p));
  const vec2 back = walked.toScreen.Apply(local);
  EXPECT_NEAR(back.x, p.x, 1e-2f);
  EXPECT_NEAR(back.y, p.y, 1e-2f);
  const NodeFrame walkedNumber = WalkedFrame(root, number);
  EXPECT_EQ(ScreenCenter(number), walkedNumber.toScreen.Apply(walkedNumber.local.center()));
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameScreenTest,
                         ::testing::Values(ScreenCase{"Design", {640, 1136}, {640.f, 1136.f}},
                                           ScreenCase{"Phone1080x1920", {1080, 1920}, {640.f, 1136.f}},
                                           ScreenCase{"Tablet1536x2048", {1536, 2048}, {640.f, 1136.f}},
                                           ScreenCase{"Landscape", {1920, 1080}, {640.f, 1136.f}},
                                           ScreenCase{"SmallDesign", {640, 1136}, {320.f, 568.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StaleCase {
  const char* name;
  std::function<void(FrameTest&)> change;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class FrameStaleTest : public FrameTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(FrameStaleTest, AChangeOnTheChainIsSeenAtOnce) {
  Build({1080, 1920});
  const NodeFrame before = Frame(number);
  Frame(box);
  GetParam().change(*this);
  const NodeFrame after = Frame(number);
  ExpectSameFrame(after, WalkedFrame(root, number));
  ExpectSameFrame(Frame(box), WalkedFrame(root, box));
  // The change moved the number: a kept stale frame could not pass the checks above.
  EXPECT_NE(after.toScreen.t, before.toScreen.t);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameStaleTest,
    ::testing::Values(StaleCase{"PanelMovedBySetter",
                                [](FrameTest& t) {
                                  t.panel->rectTransform()->SetAnchoredPosition({-60.f, 5.f});
                                }},
                      // Written straight into the field, with no dirty mark or version to tell.
                      StaleCase{"PanelMovedByField",
                                [](FrameTest& t) { t.panel->rectTransform()->anchoredPosition.x += 3.f; }},
                      StaleCase{"PanelResized",
                                [](FrameTest& t) {
                                  t.panel->rectTransform()->sizeDelta = {300.f, 700.f};
                                }},
                      StaleCase{"PanelPivot",
                                [](FrameTest& t) {
                                  t.panel->rectTransform()->pivot = {0.f, 1.f};
                                }},
                      StaleCase{"PanelAnchors",
                                [](FrameTest& t) {
                                  t.panel->rectTransform()->anchorMin = {0.4f, 0.4f};
                                }},
                      StaleCase{"PanelOffset", [](FrameTest& t) { t.panel->transform().localPosition.y += 9.f; }},
                      StaleCase{"PanelScaled", [](FrameTest& t) { t.panel->transform().localScale.x = 0.5f; }},
                      StaleCase{"PanelTurned", [](FrameTest& t) { t.panel->transform().localEulerAngles.z = -20.f; }},
                      StaleCase{"BoxInset",
                                [](FrameTest& t) {
                                  t.box->rectTransform()->sizeDelta = {-200.f, -20.f};
                                }},
                      StaleCase{"NumberMoved",
                                [](FrameTest& t) {
                                  t.number->rectTransform()->anchoredPosition = {-50.f, 0.f};
                                }},
                      StaleCase{"ScreenResized",
                                [](FrameTest& t) {
                                  t.W().input().SetScreenSize({1536, 2048});
                                }},
                      StaleCase{"DesignChanged",
                                [](FrameTest& t) {
                                  t.root->GetComponent<Canvas>()->referenceResolution = {720.f, 1280.f};
                                }},
                      StaleCase{"BoxReparented",
                                [](FrameTest& t) {
                                  GameObject* other = t.Widget("other", t.root, {-100.f, 200.f}, {200.f, 200.f});
                                  t.box->SetParent(other, false);
                                }},
                      // The root's own canvas no longer decides: the outer one lays it out.
                      StaleCase{"UnderAnotherCanvas",
                                [](FrameTest& t) {
                                  GameObject* outer = t.W().CreateObject("outer");
                                  outer->AddComponent<Canvas>()->referenceResolution = {320.f, 568.f};
                                  t.root->SetParent(outer, false);
                                }},
                      // A group now places the container: it must run, not be skipped for a kept frame.
                      StaleCase{"GroupAddedAbove",
                                [](FrameTest& t) {
                                  auto* row = t.panel->AddComponent<HorizontalLayoutGroup>();
                                  row->childControlWidth = false;
                                  t.box->rectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                                  t.Widget("lead", t.panel, {0.f, 0.f}, {120.f, 50.f})->SetAsFirstSibling();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, AMaskAddedAboveClipsAtOnce) {
  Build({640, 1136});
  EXPECT_FALSE(Frame(number).clipped);
  panel->AddComponent<RectMask2D>();
  const NodeFrame f = Frame(number);
  EXPECT_TRUE(f.clipped);
  ExpectSameFrame(f, WalkedFrame(root, number));
}

TEST_F(FrameTest, AnotherObjectInPlaceOfADestroyedOneGetsItsOwnFrame) {
  Build({640, 1136});
  Frame(number);
  world().DestroyImmediate(number);
  // Made right after, it may well sit where the old one did.
  GameObject* fresh = Widget("number", box, {-90.f, 10.f}, {10.f, 10.f});
  ExpectSameFrame(Frame(fresh), WalkedFrame(root, fresh));
}

TEST_F(FrameTest, MoreChainsThanAreKeptStayRight) {
  Build({1080, 1920});
  std::vector<GameObject*> many;
  for (int i = 0; i < 12; ++i) many.push_back(Widget("n", box, {float(i) * 7.f, 0.f}, {10.f, 10.f}));
  for (int round = 0; round < 2; ++round)
    for (GameObject* o : many) ExpectSameFrame(Frame(o), WalkedFrame(root, o));
  panel->transform().localPosition.x = 40.f;
  for (GameObject* o : many) ExpectSameFrame(Frame(o), WalkedFrame(root, o));
}

}  // namespace
