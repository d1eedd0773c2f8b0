// The pointer event system: ray casts, clicks, drags, bubbling and the listener.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using namespace holdout::testing;
using namespace engine::ui;

// Records every event a listener receives, tagged with the object's name.
void Record(GameObject* obj, std::vector<std::string>* log) {
  // Get returns the object's listener, adding one when needed. Filling in all six handlers makes
  // the object take drags as well as clicks.
  PointerListener* l = PointerListener::Get(obj);
  // The name is copied into the handlers, which outlive this call. log is kept as a pointer, so
  // the vector must last as long as the listener is used.
  const std::string n = obj->name();
  l->onDown = [log, n](PointerEventData&) { log->push_back(n + ":down"); };
  l->onUp = [log, n](PointerEventData&) { log->push_back(n + ":up"); };
  l->onClick = [log, n](PointerEventData&) { log->push_back(n + ":click"); };
  l->onBeginDrag = [log, n](PointerEventData&) { log->push_back(n + ":begin"); };
  l->onDrag = [log, n](PointerEventData&) { log->push_back(n + ":drag"); };
  l->onEndDrag = [log, n](PointerEventData&) { log->push_back(n + ":end"); };
}

void RecordClicks(GameObject* obj, std::vector<std::string>* log) {
  const std::string n = obj->name();
  PointerListener::Get(obj)->onClick = [log, n](PointerEventData&) { log->push_back(n); };
}

// Lets a touch through inside a circle around `centre` (screen pixels).
class HoleFilter : public engine::Component, public engine::IRaycastFilter {
 public:
  vec2 centre{0.f};
  float radius = 0.f;
  // True means the touch is kept. The comparison is strict, so a point exactly on the radius is
  // refused: with a radius of 90, 90 pixels away falls through and 95 does not.
  bool IsRaycastLocationValid(vec2 p) override { return glm::length(p - centre) > radius; }
};

using EventsTest = UiTest;

TEST_F(EventsTest, LaterSiblingTakesTheTouch) {
  GameObject* root = MakeCanvas({1080, 1920});
  auto* first = ImageWidget("first", root, {0.f, 0.f}, {200.f, 200.f});
  auto* second = ImageWidget("second", root, {50.f, 0.f}, {200.f, 200.f});
  std::vector<std::string> clicks;
  RecordClicks(first->gameObject(), &clicks);
  RecordClicks(second->gameObject(), &clicks);

  // Sizes are in canvas units and taps in screen pixels, 1080 / 640 to a unit here. 40 pixels are
  // about 24 units, inside both widgets.
  const vec2 overlap = ScreenCenter(root) + vec2(40.f, 0.f);
  Tap(overlap);
  EXPECT_EQ(clicks, std::vector<std::string>{"second"});

  // Moves second beneath first, so the overlap changes hands. The last tap is 150 pixels, about 89
  // units, right of second's centre at 50: about 139, beyond first's edge at 100 and inside
  // second's at 150.
  second->gameObject()->SetAsFirstSibling();
  Tap(overlap);
  EXPECT_EQ(clicks, (std::vector<std::string>{"second", "first"}));

  // Only the part the first one does not cover still reaches the second.
  Tap(ScreenCenter(second->gameObject()) + vec2(150.f, 0.f));
  EXPECT_EQ(clicks.back(), "second");
}

struct SkipCase {
  const char* name;
  void (*change)(Image* top);
};
// GoogleTest finds this function by its name and argument type and prints the case name in
// messages instead of the struct's raw bytes.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class SkippedTopTest : public UiTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkippedTopTest, TouchFallsToTheWidgetBeneath) {
  GameObject* root = MakeCanvas();
  auto* below = ImageWidget("below", root, {0.f, 0.f}, {300.f, 300.f});
  auto* top = ImageWidget("top", root, {0.f, 0.f}, {300.f, 300.f});
  std::vector<std::string> clicks;
  RecordClicks(below->gameObject(), &clicks);
  RecordClicks(top->gameObject(), &clicks);
  GetParam().change(top);
  Tap(ScreenCenter(root));
  EXPECT_EQ(clicks, std::vector<std::string>{"below"});
}

// The cases take top out of the hit test by its target flag, its component, its object and its
// area; without the change top would take the tap.
INSTANTIATE_TEST_SUITE_P(Skips, SkippedTopTest,
                         ::testing::Values(SkipCase{"RaycastTargetOff", [](Image* t) { t->raycastTarget = false; }},
                                           SkipCase{"ImageDisabled", [](Image* t) { t->SetEnabled(false); }},
                                           SkipCase{"ObjectInactive",
                                                    [](Image* t) { t->gameObject()->SetActive(false); }},
                                           SkipCase{"ZeroSize",
                                                    [](Image* t) {
                                                      // The tap lands right on the point to which the
                                                      // rectangle shrinks, and even there it is not hit.
                                                      t->gameObject()->rectTransform()->SetSizeDelta({0.f, 0.f});
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FilterCase {
  const char* name;
  bool onParent;      // the filter sits on the overlay's root rather than on its graphic
  vec2 offset;        // touch, from the hole centre, in pixels
  const char* taker;  // who gets the click
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class RaycastFilterTest : public UiTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RaycastFilterTest, RefusedPointFallsThroughTheHole) {
  const FilterCase& c = GetParam();
  GameObject* root = MakeCanvas({1080, 1920});
  // The button is created before the overlay, so it lies beneath and gets a touch only where the
  // filter refuses it.
  auto* button = ImageWidget("button", root, {0.f, -200.f}, {300.f, 120.f});
  // Anchors from 0 to 1 with no extra size stretch the overlay, and the mask within it, over the
  // whole canvas. The Image on the mask is what the ray hits.
  GameObject* overlay = Widget("overlay", root, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  GameObject* mask = Widget("mask", overlay, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
  mask->AddComponent<Image>();
  auto* filter = (c.onParent ? overlay : mask)->AddComponent<HoleFilter>();
  filter->centre = ScreenCenter(button->gameObject());
  filter->radius = 90.f;
  std::vector<std::string> clicks;
  RecordClicks(button->gameObject(), &clicks);
  RecordClicks(mask, &clicks);
  Tap(filter->centre + c.offset);
  EXPECT_EQ(clicks, std::vector<std::string>{c.taker});
}

// The button is 300 units wide, about 253 pixels either side of its centre. Offsets of 95 and 200
// are therefore still on the button, yet outside the 90 pixel hole, and the mask takes them.
INSTANTIATE_TEST_SUITE_P(Filters, RaycastFilterTest,
                         ::testing::Values(FilterCase{"InsideHole", false, {30.f, 20.f}, "button"},
                                           FilterCase{"ExactlyOnTheRadius", false, {90.f, 0.f}, "button"},
                                           FilterCase{"OutsideHoleOnTheButton", false, {95.f, 0.f}, "mask"},
                                           FilterCase{"OutsideHoleElsewhere", false, {0.f, 600.f}, "mask"},
                                           FilterCase{"ParentFilterInsideHole", true, {0.f, -40.f}, "button"},
                                           FilterCase{"ParentFilterOutside", true, {200.f, 0.f}, "mask"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GestureCase {
  const char* name;
  float threshold;
  std::vector<vec2> moves;  // offsets from the press point, then release at the last one
  std::vector<std::string> events;
};
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class GestureTest : public UiTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(GestureTest, ClickOrDragByThreshold) {
  const GestureCase& c = GetParam();
  GameObject* root = MakeCanvas();
  EventSystem::Get(world()).dragThreshold = c.threshold;
  auto* pad = ImageWidget("pad", root, {0.f, 0.f}, {400.f, 400.f});
  std::vector<std::string> log;
  Record(pad->gameObject(), &log);
  const vec2 start = ScreenCenter(pad->gameObject());
  Press(start);
  Step();
  for (vec2 m : c.moves) {
    Move(start + m);
    Step();
  }
  Release(start + (c.moves.empty() ? vec2(0.f) : c.moves.back()));
  Step();
  EXPECT_EQ(log, c.events);
}

// Distance is the straight line from the press: (6, 8) gives 10 and drags, (6, 7.99) gives about
// 9.99 and clicks. Creeping by 6, 3 and 2 pixels starts a drag at 11 although no single step is
// large. The move that crosses the threshold sends begin and a first drag together, so 4, 12, 40,
// 80 gives three drags. After a drag, up comes before end and there is no click.
INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    ::testing::Values(
        GestureCase{"StillTap", 10.f, {}, {"pad:down", "pad:up", "pad:click"}},
        GestureCase{"SmallWobbleStillClicks", 10.f, {{4.f, 0.f}, {6.f, 5.f}}, {"pad:down", "pad:up", "pad:click"}},
        GestureCase{"DragPastTheThreshold",
                    10.f,
                    {{4.f, 0.f}, {12.f, 0.f}, {40.f, 0.f}, {80.f, 10.f}},
                    {"pad:down", "pad:begin", "pad:drag", "pad:drag", "pad:drag", "pad:up", "pad:end"}},
        GestureCase{
            "RaisedThresholdKeepsItAClick", 50.f, {{30.f, 0.f}, {40.f, 0.f}}, {"pad:down", "pad:up", "pad:click"}},
        // The threshold is a distance from the press, reached or not.
        GestureCase{"ExactlyTheThresholdDrags",
                    10.f,
                    {{10.f, 0.f}},
                    {"pad:down", "pad:begin", "pad:drag", "pad:up", "pad:end"}},
        GestureCase{"JustUnderTheThresholdClicks", 10.f, {{9.99f, 0.f}}, {"pad:down", "pad:up", "pad:click"}},
        GestureCase{"DiagonalAtTheThresholdDrags",
                    10.f,
                    {{6.f, 8.f}},
                    {"pad:down", "pad:begin", "pad:drag", "pad:up", "pad:end"}},
        GestureCase{"DiagonalJustUnderClicks", 10.f, {{6.f, 7.99f}}, {"pad:down", "pad:up", "pad:click"}},
        GestureCase{"CreepingPastTheThresholdDrags",
                    10.f,
                    {{6.f, 0.f}, {9.f, 0.f}, {11.f, 0.f}},
                    {"pad:down", "pad:begin", "pad:drag", "pad:up", "pad:end"}},
        GestureCase{"DragOffTheWidgetStillEndsOnIt",
                    10.f,
                    {{150.f, 0.f}, {600.f, 0.f}},
                    {"pad:down", "pad:begin", "pad:drag", "pad:drag", "pad:up", "pad:end"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Taps close together count up (a double tap is the second); a pause, or a drag
// between them, starts the count again.
TEST_F(EventsTest, QuickTapsCountUpAndAPauseOrADragStartsAgain) {
  GameObject* root = MakeCanvas();
  auto* pad = ImageWidget("pad", root, {0.f, 0.f}, {400.f, 400.f});
  std::vector<int> counts;
  PointerListener* l = PointerListener::Get(pad->gameObject());
  l->onClick = [&](PointerEventData& e) { counts.push_back(e.clickCount); };
  // Though empty, this gives the pad a drag handler, so that the 40 pixel move below becomes a
  // drag and not a click.
  l->onBeginDrag = [](PointerEventData&) {};
  const vec2 at = ScreenCenter(pad->gameObject());
  Tap(at);
  Tap(at);
  StepSeconds(0.2);
  Tap(at);
  // The 0.2 s wait above still continues the run, giving 3, while 0.35 s ends it, and the next tap
  // is 1 again.
  StepSeconds(0.35);
  Tap(at);
  Tap(at);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 2}));
  // A drag in between is no click and does not count.
  Press(at);
  Move(at + vec2(40.f, 0.f));
  Release(at + vec2(40.f, 0.f));
  Step();
  EXPECT_EQ(counts.size(), 5u);
  StepSeconds(0.35);
  Tap(at);
  EXPECT_EQ(counts.back(), 1);
}

TEST_F(EventsTest, DragDeltaAndPressPositionReachTheHandler) {
  GameObject* root = MakeCanvas();
  auto* pad = ImageWidget("pad", root, {0.f, 0.f}, {400.f, 400.f});
  std::vector<vec2> deltas;
  vec2 pressPos{0.f};
  PointerListener* l = PointerListener::Get(pad->gameObject());
  l->onDrag = [&](PointerEventData& e) {
    deltas.push_back(e.delta);
    pressPos = e.pressPosition;
  };
  const vec2 s = ScreenCenter(pad->gameObject());
  // The test steps no frame between these calls, yet the two moves arrive as two drags. A delta is
  // measured from the previous position: (25, -10) - (20, 0) = (5, -10). The first holds the full
  // 20 pixels, including those spent on crossing the threshold.
  Press(s);
  Move(s + vec2(20.f, 0.f));
  Move(s + vec2(25.f, -10.f));
  Release(s + vec2(25.f, -10.f));
  Step();
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_EQ(deltas[0], vec2(20.f, 0.f));
  EXPECT_EQ(deltas[1], vec2(5.f, -10.f));
  EXPECT_EQ(pressPos, s);
}

TEST_F(EventsTest, ReleaseAwayFromThePressedWidgetDoesNotClick) {
  GameObject* root = MakeCanvas();
  auto* a = ImageWidget("a", root, {-100.f, 0.f}, {100.f, 100.f});
  auto* b = ImageWidget("b", root, {100.f, 0.f}, {100.f, 100.f});
  std::vector<std::string> log;
  Record(a->gameObject(), &log);
  RecordClicks(b->gameObject(), &log);
  // Record has set drag handlers as well. With them the move from a to b would become a drag, and
  // the missing click would prove nothing about where the release happened.
  PointerListener::Get(a->gameObject())->onBeginDrag = nullptr;
  PointerListener::Get(a->gameObject())->onDrag = nullptr;
  PointerListener::Get(a->gameObject())->onEndDrag = nullptr;
  Press(ScreenCenter(a->gameObject()));
  Release(ScreenCenter(b->gameObject()));
  Step();
  // The up goes to the pressed widget although the pointer is over b by then, and b, which saw no
  // press, gets no click.
  EXPECT_EQ(log, (std::vector<std::string>{"a:down", "a:up"}));
}

TEST_F(EventsTest, EventsGoToTheNearestAncestorThatHandlesThem) {
  GameObject* root = MakeCanvas();
  GameObject* row = Widget("row", root, {0.f, 0.f}, {400.f, 100.f});
  GameObject* icon = Widget("icon", row, {0.f, 0.f}, {80.f, 80.f});
  // The Image makes the icon the thing the ray hits; the row has no graphic and hears the click
  // through its child.
  icon->AddComponent<Image>();
  std::vector<std::string> clicks;
  RecordClicks(row, &clicks);
  Tap(ScreenCenter(icon));
  EXPECT_EQ(clicks, std::vector<std::string>{"row"});
  // A handler on the icon itself stops the click there.
  RecordClicks(icon, &clicks);
  Tap(ScreenCenter(icon));
  EXPECT_EQ(clicks, (std::vector<std::string>{"row", "icon"}));
}

TEST_F(EventsTest, ListenerIsAddedOnceAndEachHandlerReplacesTheLast) {
  GameObject* root = MakeCanvas();
  auto* img = ImageWidget("img", root, {0.f, 0.f}, {100.f, 100.f});
  PointerListener* l = PointerListener::Get(img->gameObject());
  EXPECT_EQ(PointerListener::Get(img->gameObject()), l);
  int first = 0, second = 0;
  l->onClick = [&](PointerEventData&) { ++first; };
  // Assigning replaces the earlier handler rather than adding to it, so two taps count twice on
  // second and not at all on first.
  PointerListener::Get(img->gameObject())->onClick = [&](PointerEventData&) { ++second; };
  Tap(ScreenCenter(img->gameObject()));
  Tap(ScreenCenter(img->gameObject()));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  int listeners = 0;
  for (const auto& c : img->gameObject()->components()) listeners += dynamic_cast<PointerListener*>(c.get()) != nullptr;
  EXPECT_EQ(listeners, 1);
  // A null object gives a null listener instead of a crash.
  EXPECT_EQ(PointerListener::Get(nullptr), nullptr);
}

// A 600 unit wide list over 1200 units of content. The card inside has a click handler but no drag
// handler, which the drag test depends on.
class ScrollEventsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root = MakeCanvas({1080, 1920});
    GameObject* view = Widget("list", root, {0.f, 0.f}, {600.f, 300.f});
    view->AddComponent<Image>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    // Without inertia the content stops where the release leaves it, so its position can be
    // checked exactly.
    scroll->inertia = false;
    content = Widget("Content", view, {0.f, 0.f}, {1200.f, 300.f}, {0.f, 0.f}, {0.f, 1.f});
    // With the pivot and the anchors on the left edge, an anchored x of 0 puts the content flush
    // with the left of the view.
    content->rectTransform()->SetPivot({0.f, 0.5f});
    // The anchors already stretch the content to the height of the view, and the size delta is
    // added to that: 0 keeps it at 300, where 300 would give 600.
    content->rectTransform()->SetSizeDelta({1200.f, 0.f});
    scroll->content = content;
    card = ImageWidget("card", content, {0.f, 0.f}, {200.f, 280.f});
    RecordClicks(card->gameObject(), &clicks);
  }
  GameObject* root = nullptr;
  GameObject* content = nullptr;
  ScrollRect* scroll = nullptr;
  Image* card = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ScrollEventsTest, DraggingFromAClickableChildScrollsInsteadOfClicking) {
  const vec2 s = ScreenCenter(card->gameObject());
  // Screen pixels per canvas unit: 1080 / 640 = 1.6875, so the 100 units dragged below are 168.75
  // pixels.
  const float scale = 1080.f / 640.f;
  Press(s);
  Step();
  // 20 pixels cross the threshold and start the drag; with no drag handler on the card, it goes up
  // to the scroll view.
  Move(s + vec2(-20.f, 0.f));
  Step();
  Move(s + vec2(-20.f - 100.f * scale, 5.f));
  Step();
  Release(s + vec2(-20.f - 100.f * scale, 5.f));
  Step();
  EXPECT_TRUE(clicks.empty());
  // The drag starts where the threshold was crossed, so only the later 100 units move the content.
  EXPECT_NEAR(content->rectTransform()->anchoredPosition.x, -100.f, 1e-3f);
  EXPECT_NEAR(content->rectTransform()->anchoredPosition.y, 0.f, 1e-6f);
  // A plain tap still clicks the card.
  Tap(ScreenCenter(card->gameObject()));
  EXPECT_EQ(clicks, std::vector<std::string>{"card"});
}

TEST_F(EventsTest, NonInteractableButtonSwallowsTheTapWithoutClicking) {
  GameObject* root = MakeCanvas();
  GameObject* panel = Widget("panel", root, {0.f, 0.f}, {300.f, 300.f});
  auto* btnImg = ImageWidget("btn", panel, {0.f, 0.f}, {100.f, 100.f});
  auto* btn = btnImg->gameObject()->AddComponent<Button>();
  int buttonClicks = 0;
  btn->onClick.AddListener([&] { ++buttonClicks; });
  std::vector<std::string> clicks;
  RecordClicks(btnImg->gameObject(), &clicks);
  RecordClicks(panel, &clicks);

  btn->SetInteractable(false);
  Tap(ScreenCenter(btnImg->gameObject()));
  EXPECT_EQ(buttonClicks, 0);
  EXPECT_TRUE(clicks.empty()) << "neither the listener on the button nor its parent hears it";

  btn->SetInteractable(true);
  Tap(ScreenCenter(btnImg->gameObject()));
  EXPECT_EQ(buttonClicks, 1);
  // Enabled, the button and the listener on the same object both get the click, and it goes no
  // further up.
  EXPECT_EQ(clicks, std::vector<std::string>{"btn"});
}

// A view that takes template-bound button calls.
class FakeView : public engine::Component {
 public:
  std::vector<std::string> calls;
  // False says the method is not known here. A known call is copied into strings, as in
  // SwitchGun(1), because the string views do not own their text.
  bool OnMessage(std::string_view method, std::string_view arg) override {
    if (method != "SwitchGun" && method != "Btn_SwitchItem") return false;
    calls.push_back(std::string(method) + "(" + std::string(arg) + ")");
    return true;
  }
};

TEST_F(EventsTest, TemplateBoundButtonCallsItsViewMethod) {
  GameObject* root = MakeCanvas();
  GameObject* view = Widget("BattleView(Clone)", root, {0.f, 0.f}, {640.f, 1136.f});
  auto* fake = view->AddComponent<FakeView>();
  auto* img = ImageWidget("Btn_SwitchGun1", view, {0.f, 0.f}, {100.f, 100.f});
  auto* btn = img->gameObject()->AddComponent<Button>();
  // The first call names no target and reaches the view above the button. The second names
  // BattleView, which matches the object BattleView(Clone), so the suffix does not count. Its
  // missing argument arrives as empty text.
  btn->Configure(nlohmann::json::parse(R"({"onClick": [{"method": "SwitchGun", "arg": "1"},
                                                       {"target": "BattleView", "method": "Btn_SwitchItem"}]})"));
  Tap(ScreenCenter(img->gameObject()));
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"SwitchGun(1)", "Btn_SwitchItem()"}));
}

TEST_F(EventsTest, CanvasesBySortingOrderAndRotatedHitTests) {
  GameObject* low = MakeCanvas();
  GameObject* high = world().CreateObject("Overlay");
  high->AddComponent<Canvas>()->sortingOrder = 5;
  // The higher canvas is created first: sorting order, not creation, decides.
  high->SetAsFirstSibling();
  auto* a = ImageWidget("a", low, {0.f, 0.f}, {200.f, 200.f});
  // The bar is 40 wide and 400 tall, above a square of 200. Upright, a tap 90 up hits the bar and
  // one 80 to the right misses it and reaches the square; turned by 90 degrees, the two swap.
  auto* b = ImageWidget("b", high, {0.f, 0.f}, {40.f, 400.f});
  std::vector<std::string> clicks;
  RecordClicks(a->gameObject(), &clicks);
  RecordClicks(b->gameObject(), &clicks);
  const vec2 centre = ScreenCenter(low);
  Tap(centre + vec2(0.f, 90.f));
  Tap(centre + vec2(80.f, 0.f));
  // Turned a quarter, the tall bar lies across instead.
  b->gameObject()->transform().localEulerAngles = {0.f, 0.f, 90.f};
  Tap(centre + vec2(0.f, 90.f));
  Tap(centre + vec2(80.f, 0.f));
  EXPECT_EQ(clicks, (std::vector<std::string>{"b", "a", "a", "b"}));
  auto* es = EventSystem::Current(world());
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(es->Raycast(centre + vec2(300.f, 500.f)), nullptr);
}

}  // namespace

namespace {

using namespace holdout::testing;
using namespace engine::ui;

using EventMutationTest = UiTest;

TEST_F(EventMutationTest, HandlersMayDestroyOrHideWhatTheyWereCalledOn) {
  GameObject* root = MakeCanvas();
  auto* a = ImageWidget("a", root, {0.f, 0.f}, {100.f, 100.f});
  GameObject* aObj = a->gameObject();
  engine::ObjectRef aRef(aObj);
  int ups = 0;
  PointerListener* l = PointerListener::Get(aObj);
  l->onUp = [&](PointerEventData&) { ++ups; };
  // Destroys the object together with the listener whose handler is running at that moment, so the
  // event system must not touch them after the call.
  l->onClick = [&](PointerEventData&) { world().DestroyImmediate(aRef.get()); };
  l->onEndDrag = [&](PointerEventData&) { FAIL() << "no drag happened"; };
  Tap(ScreenCenter(aObj));
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(aRef);

  // Hidden by its own press handler: the release finds nothing to click.
  auto* b = ImageWidget("b", root, {0.f, 0.f}, {100.f, 100.f});
  int clicks = 0;
  PointerListener* lb = PointerListener::Get(b->gameObject());
  lb->onDown = [&](PointerEventData&) { b->gameObject()->SetActive(false); };
  lb->onClick = [&](PointerEventData&) { ++clicks; };
  Tap(ScreenCenter(b->gameObject()));
  EXPECT_EQ(clicks, 0);
  // The press must be forgotten even though its object was hidden, or a later event would be taken
  // for part of it.
  EXPECT_FALSE(EventSystem::Current(world())->pointerPressed());

  // A press whose release was lost ends without a click, at the next press or when
  // the app loses focus.
  b->gameObject()->SetActive(true);
  lb->onDown = nullptr;
  int bUps = 0;
  lb->onUp = [&](PointerEventData&) { ++bUps; };
  Press(ScreenCenter(b->gameObject()));
  Step();
  // The second press ends the first with an up and no click. Its own release then gives an up and
  // a click, so clicks is 1 and bUps is 2.
  Press(ScreenCenter(b->gameObject()));
  Release(ScreenCenter(b->gameObject()));
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(bUps, 2);
  Press(ScreenCenter(b->gameObject()));
  Step();
  // Queued ahead of the release, the loss of focus ends the press with the third up. The release
  // then finds nothing pressed: no click and no fourth up.
  world().input().QueueAppEvent(engine::AppEvent::FocusLost);
  Release(ScreenCenter(b->gameObject()));
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(bUps, 3);
}

}  // namespace
