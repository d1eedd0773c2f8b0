// Canvas scaling, rectangles, layout groups and the UI dump.
#include <gtest/gtest.h>

#include <ostream>

#include "ui_fixture.h"

namespace {

using namespace holdout::testing;
using namespace engine::ui;
using engine::RectTransform;

// One target screen for the 640 x 1136 design, with the ratio expected for it. The name becomes
// the suffix of the generated test's name, so it has to be unique in the list and made of letters,
// digits or underscores.
struct ScreenCase {
  const char* name;
  glm::ivec2 screen;
  // The smaller of width / 640 and height / 1136. For 1536 x 2048 those are 2.4 and about 1.803,
  // so the height decides.
  float scale;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ScreenCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScaleRatioTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

// Checks the ratio twice, from the free function and from a live canvas, and then the two
// rectangles derived from it: screen pixels, which grow with the ratio, and layout units, which
// stay put for a centred widget.
TEST_P(ScaleRatioTest, NarrowerSideFitsAndWidgetsFollow) {
  const ScreenCase& c = GetParam();
  EXPECT_FLOAT_EQ(ScaleRatio({640.f, 1136.f}, c.screen), c.scale);
  GameObject* root = MakeCanvas(c.screen);
  EXPECT_FLOAT_EQ(root->GetComponent<Canvas>()->scaleRatio(), c.scale);

  // A centred 200 x 100 widget offset by (50, -30) layout units.
  GameObject* w = Widget("w", root, {50.f, -30.f}, {200.f, 100.f});
  // The offset is in layout units, so it is scaled before being added to the middle of the screen
  // in pixels. On 1080 x 2340 the centre is (540 + 84.375, 1170 - 50.625).
  const vec2 centre = vec2(c.screen) * 0.5f + vec2(50.f, -30.f) * c.scale;
  // A rectangle is its lower-left corner followed by its size. At ratio 1 the centre is (370,
  // 538), which gives {270, 488, 200, 100}.
  ExpectRectNear(ScreenRect(w),
                 {centre.x - 100.f * c.scale, centre.y - 50.f * c.scale, 200.f * c.scale, 100.f * c.scale});
  // Layout units do not depend on the screen for a centred widget.
  ExpectRectNear(LayoutRect(w), {320.f + 50.f - 100.f, 568.f - 30.f - 50.f, 200.f, 100.f});

  // A stretched child covers the whole screen, wider or taller than the design.
  GameObject* full = Widget("full", root, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  // Scaling the 640 x 1136 design alone would not fill the screen: at 1920 x 1080 it would be only
  // about 608 pixels wide. The stretched child must therefore follow the real extent of the
  // canvas.
  ExpectRectNear(ScreenRect(full), {0.f, 0.f, float(c.screen.x), float(c.screen.y)}, 0.05f);
}

// The two ratios of Phone1080x1920 are close, 1.6875 by width against about 1.690 by height, so
// this case catches a choice of the wrong side by a small margin. Landscape is the one case whose
// ratio falls below 1.
INSTANTIATE_TEST_SUITE_P(Screens, ScaleRatioTest,
                         ::testing::Values(ScreenCase{"Design", {640, 1136}, 1.f},
                                           ScreenCase{"Phone1080x1920", {1080, 1920}, 1080.f / 640.f},
                                           ScreenCase{"Tablet1536x2048", {1536, 2048}, 2048.f / 1136.f},
                                           ScreenCase{"TallPhone", {1080, 2340}, 1080.f / 640.f},
                                           ScreenCase{"Landscape", {1920, 1080}, 1080.f / 1136.f}),
                         [](const auto& info) { return std::string(info.param.name); });

using LayoutTest = UiTest;

TEST_F(LayoutTest, AnchorsPivotAndNestingGiveLayoutRects) {
  GameObject* root = MakeCanvas();
  // A panel inset 20 units from every edge, then a corner badge at its top right.
  GameObject* panel = Widget("panel", root, {0.f, 0.f}, {-40.f, -40.f}, {0.f, 0.f}, {1.f, 1.f});
  // Both anchors sit on the panel's top right corner, (620, 1116) in layout units, and the badge
  // is placed 10 units in from it on both axes.
  GameObject* badge = Widget("badge", panel, {-10.f, -10.f}, {50.f, 30.f}, {1.f, 1.f}, {1.f, 1.f});
  // The offset is measured to the pivot, so the pivot moves to the badge's own top right corner.
  // With a centred pivot the badge would span 585 to 635 and stick out past the panel's edge at
  // 620.
  badge->rectTransform()->SetPivot({1.f, 1.f});
  // With stretched anchors the size delta is added to the parent's size: 640 - 40 by 1136 - 40,
  // centred, which leaves 20 units on each side.
  ExpectRectNear(LayoutRect(panel), {20.f, 20.f, 600.f, 1096.f});
  ExpectRectNear(LayoutRect(badge), {620.f - 10.f - 50.f, 1116.f - 10.f - 30.f, 50.f, 30.f});
}

// LayoutRect returns the upright box around the transformed widget. The pivot is at the canvas
// centre (320, 568), so scaling and turning must leave the box centred there.
TEST_F(LayoutTest, ScaleAndRotationApplyAboutThePivot) {
  GameObject* root = MakeCanvas();
  GameObject* w = Widget("w", root, {0.f, 0.f}, {200.f, 100.f});
  w->transform().localScale = {2.f, 2.f, 1.f};
  // Doubling 200 x 100 about (320, 568) gives 400 x 200, starting at 320 - 200 and 568 - 100.
  ExpectRectNear(LayoutRect(w), {120.f, 468.f, 400.f, 200.f});
  // The scale goes back to 1 so that the next check measures the rotation alone.
  w->transform().localScale = {1.f, 1.f, 1.f};
  w->transform().localEulerAngles = {0.f, 0.f, 90.f};
  // A quarter turn swaps width and height, giving 100 x 200 from 320 - 50 and 568 - 100. The
  // tolerance is wider because the corners now pass through sine and cosine.
  ExpectRectNear(LayoutRect(w), {270.f, 468.f, 100.f, 200.f}, 0.05f);
}

// The marker moves from the button to the button's parent. Its offset has to absorb the button's
// own, (100, -200) + (10, 5) = (110, -195), for the pixels to stay the same.
TEST_F(LayoutTest, ReparentingKeepsTheScreenPlace) {
  GameObject* root = MakeCanvas({1080, 1920});
  GameObject* view = Widget("view", root, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  GameObject* button = Widget("button", view, {100.f, -200.f}, {120.f, 60.f});
  GameObject* marker = Widget("RP", button, {10.f, 5.f}, {4.f, 4.f});
  // Taken before the move, since the same query afterwards answers for the new parent.
  const Rect before = ScreenRect(marker);
  SetParentKeepLayout(marker, view);
  EXPECT_EQ(marker->parent(), view);
  ExpectRectNear(ScreenRect(marker), before);
  // Under a centred full-screen root, the anchored position is the offset from the centre.
  EXPECT_NEAR(marker->rectTransform()->anchoredPosition.x, 110.f, 1e-3f);
  EXPECT_NEAR(marker->rectTransform()->anchoredPosition.y, -195.f, 1e-3f);
}

// Separates two measures of place: anchoredPosition counts from the anchors, LocalPosition from
// the parent's pivot. For this content the two differ by 300 units, half the view's width.
TEST_F(LayoutTest, LocalPositionIsThePivotFromTheParentsPivot) {
  GameObject* root = MakeCanvas({1080, 1920});
  GameObject* view = Widget("view", root, {0.f, 0.f}, {600.f, 300.f});
  // Content pinned to the view's left edge, pivot on its own left edge.
  GameObject* content = Widget("content", view, {0.f, 0.f}, {1200.f, 0.f}, {0.f, 0.f}, {0.f, 1.f});
  content->rectTransform()->SetPivot({0.f, 0.5f});
  // The content's pivot lies on the view's left edge, 300 units left of the view's centred pivot,
  // although its anchored position is zero.
  EXPECT_EQ(LocalPosition(content), vec2(-300.f, 0.f));
  SetLocalPosition(content, {80.f, 0.f});
  // The setter converts back to the anchor's frame: 80 from the parent's pivot is 80 + 300 from
  // its left edge.
  EXPECT_EQ(content->rectTransform()->anchoredPosition, vec2(380.f, 0.f));
  EXPECT_EQ(LocalPosition(content), vec2(80.f, 0.f));
  const vec2 px = PivotScreenPosition(content);
  // The view is centred on the screen, so the pivot lands at 540 + 135 = 675 pixels.
  EXPECT_NEAR(px.x, 540.f + 80.f * 1.6875f, 1e-3f);
  EXPECT_NEAR(px.y, 960.f, 1e-3f);

  // A damage number put at a zombie's screen point.
  GameObject* label = Widget("hp", root, {0.f, 0.f}, {60.f, 30.f}, {0.f, 0.f}, {0.f, 0.f});
  // The label is anchored to the lower-left corner of the canvas, so the pixel point must become
  // an offset from that corner in layout units: 700 / 1.6875 is about 414.8.
  SetPivotScreenPosition(label, {700.f, 1500.f});
  const vec2 at = PivotScreenPosition(label);
  EXPECT_NEAR(at.x, 700.f, 1e-3f);
  EXPECT_NEAR(at.y, 1500.f, 1e-3f);
  // The label's pivot is in its middle, so its centre and its pivot are the same point.
  EXPECT_NEAR(ScreenCenter(label).x, 700.f, 1e-3f);
}

// One grid setup together with the places expected for three cells of 200 x 300, spaced 20 across
// and 10 down.
struct GridCase {
  const char* name;
  GridLayoutGroup::Corner corner;
  GridLayoutGroup::Constraint constraint;
  // Counts rows or columns, depending on the constraint. The Flexible case passes 0 and lets the
  // group's width decide.
  int constraintCount;
  float paddingLeft;
  std::vector<vec2> cells;  // expected bottom-left corners relative to the group's top-left
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridTest : public UiTest, public ::testing::WithParamInterface<GridCase> {};

// The x of a cell is measured from the group's left edge, and the y from top edge to top edge, so
// a cell in the first row has y 0 and one in the second row -310.
TEST_P(GridTest, PlacesCellsInOrder) {
  const GridCase& c = GetParam();
  GameObject* root = MakeCanvas();
  // 640 is exactly three cells and two gaps, 3 * 200 + 2 * 20, so FlexibleFitsWidth tests a row
  // that fits with nothing to spare.
  GameObject* content = Widget("content", root, {0.f, 0.f}, {640.f, 400.f});
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->cellSize = {200.f, 300.f};
  grid->spacing = {20.f, 10.f};
  grid->startCorner = c.corner;
  grid->constraint = c.constraint;
  grid->constraintCount = c.constraintCount;
  grid->padding.left = c.paddingLeft;
  std::vector<GameObject*> cells;
  // The cells start at 1 x 1, so the width of 200 checked below can only come from the grid
  // resizing them.
  for (int i = 0; i < 3; ++i) cells.push_back(Widget("cell" + std::to_string(i), content, {0.f, 0.f}, {1.f, 1.f}));
  const Rect group = LayoutRect(content);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Rect r = LayoutRect(cells[i]);
    // Adds the cell's index to a failure message, because the checks below are shared by the three
    // cells.
    SCOPED_TRACE(i);
    EXPECT_NEAR(r.x - group.x, c.cells[i].x, 1e-3f);
    EXPECT_NEAR(r.yMax() - group.yMax(), c.cells[i].y, 1e-3f);
    EXPECT_NEAR(r.width, 200.f, 1e-3f);
  }
}

// Padded ends at 450 + 200 = 650, past the group's 640, and still must not wrap, because the row
// count is fixed. FromTheRight puts the first cell at 640 - 200 = 440 and works leftwards.
// TwoColumnsWrap sends the third cell down by 300 + 10.
INSTANTIATE_TEST_SUITE_P(Grids, GridTest,
                         ::testing::Values(GridCase{"OneRow",
                                                    GridLayoutGroup::Corner::UpperLeft,
                                                    GridLayoutGroup::Constraint::FixedRowCount,
                                                    1,
                                                    0.f,
                                                    {{0.f, 0.f}, {220.f, 0.f}, {440.f, 0.f}}},
                                           GridCase{"Padded",
                                                    GridLayoutGroup::Corner::UpperLeft,
                                                    GridLayoutGroup::Constraint::FixedRowCount,
                                                    1,
                                                    10.f,
                                                    {{10.f, 0.f}, {230.f, 0.f}, {450.f, 0.f}}},
                                           GridCase{"TwoColumnsWrap",
                                                    GridLayoutGroup::Corner::UpperLeft,
                                                    GridLayoutGroup::Constraint::FixedColumnCount,
                                                    2,
                                                    0.f,
                                                    {{0.f, 0.f}, {220.f, 0.f}, {0.f, -310.f}}},
                                           GridCase{"FromTheRight",
                                                    GridLayoutGroup::Corner::UpperRight,
                                                    GridLayoutGroup::Constraint::FixedRowCount,
                                                    1,
                                                    0.f,
                                                    {{440.f, 0.f}, {220.f, 0.f}, {0.f, 0.f}}},
                                           GridCase{"FlexibleFitsWidth",
                                                    GridLayoutGroup::Corner::UpperLeft,
                                                    GridLayoutGroup::Constraint::Flexible,
                                                    0,
                                                    0.f,
                                                    {{0.f, 0.f}, {220.f, 0.f}, {440.f, 0.f}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The grid caches its layout. This test counts the runs, to show that idle frames cost none, and
// then changes the children, to show that a rectangle query alone brings the layout up to date.
TEST_F(LayoutTest, GridLaysOutOnlyWhenSomethingChanged) {
  GameObject* root = MakeCanvas();
  GameObject* content = Widget("content", root, {0.f, 0.f}, {640.f, 300.f});
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->cellSize = {200.f, 300.f};
  grid->spacing = {20.f, 0.f};
  grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
  grid->constraintCount = 1;
  GameObject* a = Widget("a", content, {0.f, 0.f}, {1.f, 1.f});
  GameObject* b = Widget("b", content, {0.f, 0.f}, {1.f, 1.f});
  GameObject* c = Widget("c", content, {0.f, 0.f}, {1.f, 1.f});
  (void)BuildDrawList(root);
  const int runs = grid->layoutRuns();
  // Setting five fields and adding three children led to a single run when the list was built.
  EXPECT_EQ(runs, 1);
  Step(5);
  (void)BuildDrawList(root);
  (void)LayoutRect(c);
  EXPECT_EQ(grid->layoutRuns(), runs) << "an unchanged grid is not laid out again";

  // Hiding the middle cell closes the gap; showing it again reopens it.
  b->SetActive(false);
  // No frame or draw list comes between the change and this query. With b hidden, c takes the
  // second slot, 200 + 20 from a.
  EXPECT_NEAR(LayoutRect(c).x - LayoutRect(a).x, 220.f, 1e-3f);
  EXPECT_GT(grid->layoutRuns(), runs);
  b->SetActive(true);
  EXPECT_NEAR(LayoutRect(c).x - LayoutRect(a).x, 440.f, 1e-3f);

  // A destroyed cell leaves the layout at once, before the end of the frame.
  world().DestroyImmediate(a);
  // b is now the first cell and starts at the content's left edge. The pointer a is dangling from
  // here on and must not be used again.
  EXPECT_NEAR(LayoutRect(b).x - LayoutRect(content).x, 0.f, 1e-3f);
}

// The content starts 10 units wide and must grow to the grid's preferred width: padding 15 + 25,
// four cells of 200 and three gaps of 20, 900 in total.
TEST_F(LayoutTest, ContentSizeFitterFollowsTheGrid) {
  GameObject* root = MakeCanvas();
  GameObject* content = Widget("content", root, {0.f, 0.f}, {10.f, 300.f});
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->cellSize = {200.f, 300.f};
  grid->spacing = {20.f, 0.f};
  grid->padding = {15.f, 25.f, 0.f, 0.f};
  grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
  grid->constraintCount = 1;
  // The height stays outside the fitter's control, as only the horizontal fit is set.
  content->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::Fit::PreferredSize;
  for (int i = 0; i < 4; ++i) Widget("cell", content, {0.f, 0.f}, {1.f, 1.f});
  EXPECT_NEAR(LayoutRect(content).width, 15.f + 4 * 200.f + 3 * 20.f + 25.f, 1e-3f);
}

TEST_F(LayoutTest, RowAndColumnGroupsStackWithSpacingPaddingAndAlignment) {
  GameObject* root = MakeCanvas();
  GameObject* row = Widget("row", root, {0.f, 0.f}, {500.f, 100.f});
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 10.f;
  h->padding = {5.f, 5.f, 0.f, 0.f};
  // The padding leaves 500 - 10 = 490 units. The children need 100 + 10 + 60 = 170, and half of
  // the remaining 320 goes in front of the first.
  h->childAlignment = TextAnchor::MiddleCenter;
  GameObject* a = Widget("a", row, {0.f, 0.f}, {100.f, 40.f});
  GameObject* b = Widget("b", row, {0.f, 0.f}, {60.f, 80.f});
  const Rect rr = LayoutRect(row);
  // 170 units of children in 490 available, centred: starts 160 in from the padding.
  EXPECT_NEAR(LayoutRect(a).x - rr.x, 5.f + 160.f, 1e-3f);
  // b follows a after a's width and the spacing, 100 + 10.
  EXPECT_NEAR(LayoutRect(b).x - rr.x, 5.f + 160.f + 110.f, 1e-3f);
  EXPECT_NEAR(LayoutRect(a).center().y, rr.center().y, 1e-3f);

  GameObject* column = Widget("column", root, {0.f, 0.f}, {300.f, 600.f});
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  v->spacing = 8.f;
  v->padding.top = 12.f;
  // Both flags are on, so the group sets the widths and stretches the 50-unit rows to the column's
  // 300. The heights of 100 and 70 stay as they were made.
  v->childControlWidth = v->childForceExpandWidth = true;
  GameObject* r1 = Widget("r1", column, {0.f, 0.f}, {50.f, 100.f});
  GameObject* r2 = Widget("r2", column, {0.f, 0.f}, {50.f, 70.f});
  const Rect cr = LayoutRect(column);
  // The column fills from the top, so the top padding separates r1 from the column's upper edge.
  EXPECT_NEAR(cr.yMax() - LayoutRect(r1).yMax(), 12.f, 1e-3f);
  EXPECT_NEAR(LayoutRect(r1).y - LayoutRect(r2).yMax(), 8.f, 1e-3f);
  EXPECT_NEAR(LayoutRect(r2).width, 300.f, 1e-3f) << "controlled, expanded width fills the column";
}

// Two layouts depend on each other here: the fitter sets a row's height from its wrapped text, and
// the column stacks the rows by those heights. Stacking before fitting would use the initial 10
// units.
TEST_F(LayoutTest, ColumnOfWrappedTextsStacksAtTheirFittedHeights) {
  GameObject* root = MakeCanvas();
  GameObject* list = Widget("list_Mission", root, {0.f, 0.f}, {100.f, 800.f});
  auto* v = list->AddComponent<VerticalLayoutGroup>();
  v->spacing = 4.f;
  std::vector<Text*> rows;
  for (const char* s : {"one", "a line long enough to wrap twice", "x"}) {
    GameObject* row = Widget("row", list, {0.f, 0.f}, {100.f, 10.f});
    auto* t = row->AddComponent<Text>();
    t->SetFontSize(20);  // fallback metric: 10 units a character, 24 a line
    t->SetText(s);
    row->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    rows.push_back(t);
  }
  const float top = LayoutRect(list).yMax();
  EXPECT_NEAR(LayoutRect(rows[0]->gameObject()).height, 24.f, 1e-3f);
  // Ten characters fit in 100 units, so the text breaks into "a line", "long", "enough to" and
  // "wrap twice".
  EXPECT_NEAR(LayoutRect(rows[1]->gameObject()).height, 4 * 24.f, 1e-3f);
  EXPECT_NEAR(LayoutRect(rows[2]->gameObject()).yMax(), top - 24.f - 4.f - 96.f - 4.f, 1e-3f)
      << "placed at the fitted sizes on the first query";
  // The new text breaks into "now it", "takes two" and "lines". The first row grows from 24 to 72
  // units and pushes the third down by 48, with no frame in between.
  rows[0]->SetText("now it takes two lines");
  EXPECT_NEAR(LayoutRect(rows[2]->gameObject()).yMax(), top - 72.f - 4.f - 96.f - 4.f, 1e-3f);
}

TEST_F(LayoutTest, DumpListsEveryObjectDepthFirstWithItsState) {
  GameObject* root = MakeCanvas({1080, 1920});
  GameObject* home = Widget("HomeView(Clone)", root, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  auto* title = Widget("txt_Title", home, {0.f, 400.f}, {400.f, 60.f})->AddComponent<Text>();
  title->SetText("Holdout");
  auto* start = ImageWidget("Btn_StartGame", home, {0.f, -300.f}, {240.f, 90.f});
  start->SetSprite("UI_Image/Home/start");
  start->gameObject()->AddComponent<Button>()->SetInteractable(false);
  GameObject* hidden = Widget("box_Hidden", root, {0.f, 0.f}, {10.f, 10.f});
  // The dump still has to list this object and its child, with flags telling that they are not
  // shown.
  hidden->SetActive(false);
  GameObject* bar = Widget("pb_Bar", hidden, {0.f, 0.f}, {100.f, 10.f});
  auto* slider = bar->AddComponent<Slider>();
  slider->SetValue(0.25f);
  auto* pie = ImageWidget("img_Pie", root, {0.f, 0.f}, {50.f, 50.f});
  pie->type = Image::Type::Filled;
  pie->SetFillAmount(0.5f);

  const auto dump = DumpCanvas(root);
  EXPECT_EQ(dump["screen"], nlohmann::ordered_json::array({1080, 1920}));
  // 1080 / 640 is 27 / 16, which a float holds exactly, so the tight tolerance is fair.
  EXPECT_NEAR(dump["scaleRatio"].get<double>(), 1.6875, 1e-9);
  std::vector<std::string> paths;
  for (const auto& o : dump["objects"]) paths.push_back(o["path"]);
  const std::vector<std::string> expected = {
      "HomeView(Clone)", "HomeView(Clone)/txt_Title", "HomeView(Clone)/Btn_StartGame",
      "box_Hidden",      "box_Hidden/pb_Bar",         "img_Pie"};
  // Paths start below the canvas root, which has no entry of its own. Siblings come in creation
  // order and a parent before its children, and the indices used below rely on this order.
  EXPECT_EQ(paths, expected);
  const auto& objs = dump["objects"];
  EXPECT_EQ(objs[1]["text"], "Holdout");
  EXPECT_EQ(objs[2]["sprite"], "UI_Image/Home/start");
  EXPECT_EQ(objs[2]["interactable"], false);
  // The button's centre is 300 units below the screen's, 960 - 506.25 in pixels. Its size is 240 x
  // 90 times 1.6875, and half of that is taken off to reach the lower-left corner.
  const double want[4] = {540.0 - 202.5, 960.0 - 506.25 - 75.9375, 405.0, 151.875};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(objs[2]["screenRect"][i].get<double>(), want[i], 1e-3);
  EXPECT_EQ(objs[4]["activeSelf"], true);
  // The bar itself is switched on, but its parent is not, which is why the two flags differ.
  EXPECT_EQ(objs[4]["activeInHierarchy"], false);
  EXPECT_EQ(objs[4]["sliderValue"], 0.25);
  EXPECT_EQ(objs[5]["fillAmount"], 0.5);
  // Comparing the serialized text also covers the order of the keys, which ordered_json keeps as
  // inserted.
  EXPECT_EQ(DumpCanvas(root).dump(), dump.dump()) << "the dump is deterministic";
  // Asserted, because the at() below would throw if the section were absent. The section holds a
  // function, hence the extra call.
  ASSERT_EQ(world().dumpSections().count("ui"), 1u);
  EXPECT_EQ(world().dumpSections().at("ui")().dump(), dump.dump()) << "the World's dump carries the UI root";
}

TEST_F(LayoutTest, FindByPathAcceptsCloneNamesAndPrefersActiveObjects) {
  GameObject* root = MakeCanvas();
  GameObject* home = Widget("HomeView(Clone)", root, {0.f, 0.f}, {100.f, 100.f});
  GameObject* start = Widget("Btn_StartGame", home, {0.f, 0.f}, {10.f, 10.f});
  // Comes before the other btn_Close in the tree, so choosing the active one cannot be a matter of
  // order.
  GameObject* oldClose = Widget("btn_Close", root, {0.f, 0.f}, {10.f, 10.f});
  oldClose->SetActive(false);
  GameObject* panel = Widget("Panel", root, {0.f, 0.f}, {10.f, 10.f});
  GameObject* close = Widget("btn_Close", panel, {0.f, 0.f}, {10.f, 10.f});

  EXPECT_EQ(FindByPath(root, "HomeView/Btn_StartGame"), start);
  EXPECT_EQ(FindByPath(root, "HomeView(Clone)/Btn_StartGame"), start);
  // The canvas root's own name may lead the path, though PathFrom leaves it out.
  EXPECT_EQ(FindByPath(root, "UIRoot/HomeView/Btn_StartGame"), start);
  EXPECT_EQ(FindByPath(root, "btn_Close"), close) << "a bare name skips the inactive namesake";
  // A bare name is searched for at depth, not just among the root's children.
  EXPECT_EQ(FindByPath(root, "Btn_StartGame"), start);
  // A path whose first part matches but whose last does not gives null, not the deepest match.
  EXPECT_EQ(FindByPath(root, "HomeView/Missing"), nullptr);
  EXPECT_EQ(FindByPath(root, "Missing"), nullptr);
  close->SetActive(false);
  EXPECT_EQ(FindByPath(root, "btn_Close"), oldClose) << "with no active one, the first inactive one";
  EXPECT_EQ(PathFrom(root, close), "Panel/btn_Close");
  const vec2 c = ScreenCenter(start);
  // The default canvas is 640 x 1136 at ratio 1, so the centre of the layout and the centre in
  // pixels have the same numbers.
  EXPECT_NEAR(c.x, 320.f, 1e-3f);
  EXPECT_NEAR(c.y, 568.f, 1e-3f);
}

}  // namespace
