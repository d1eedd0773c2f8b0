// Keys and controllers on screens: the focus highlight moved between the controls a
// finger could reach, Confirm clicking the focused one, a screen's back control
// taking the back key, sliders stepped sideways, and the frame shown only to a
// player on keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "ui_fixture.h"

namespace {

using namespace holdout::testing;
using engine::Action;
using engine::InputDevice;
using namespace engine::ui;

// Counts the back presses that reach the frame's Update.
class BackReader : public engine::Component {
 public:
  int seen = 0;
  void Update() override {
    if (gameObject()->world().input().GetKeyDown(engine::Key::Back)) ++seen;
  }
};

class FocusTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    EventSystem::Get(world());
    root = MakeCanvas();
    // Two rows: a b c across the top, d e below.
    const std::pair<const char*, vec2> buttons[] = {
        {"a", {-200, 300}}, {"b", {0, 300}}, {"c", {200, 300}}, {"d", {-100, 0}}, {"e", {100, 0}}};
    for (const auto& [name, at] : buttons) Clickable(name, root, at, {120, 80});
  }
  GameObject* Clickable(const std::string& name, GameObject* parent, vec2 at, vec2 size) {
    auto* image = ImageWidget(name, parent, at, size);
    GameObject* o = image->gameObject();
    PointerListener::Get(o)->onClick = [this, name](PointerEventData&) { clicks.push_back(name); };
    return o;
  }
  void Do(Action a, InputDevice device = InputDevice::Keyboard) {
    world().input().QueueAction(a, true, device);
    world().input().QueueAction(a, false, device);
    Step();
  }
  FocusNavigator& nav() { return EventSystem::Get(world()).navigator(); }
  std::string Focused() {
    GameObject* f = nav().focused();
    return f ? f->name() : "<none>";
  }
  GameObject* Frame() {
    for (GameObject* c : root->children())
      if (c->name() == FocusNavigator::kFrameName) return c;
    return nullptr;
  }
  bool FrameShown() {
    GameObject* f = Frame();
    return f && f->activeInHierarchy();
  }

  GameObject* root = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(FocusTest, ArrowsMoveToTheNearestControlThatWayAndConfirmClicksIt) {
  struct Case {
    Action action;
    const char* focused;
  };
  const Case
      cases
          [] =
              {
                  {Action::FocusDown, "a"},  // the first press takes the first control in reading order
                  {Action::FocusRight, "b"}, {Action::FocusRight, "c"},
                  {Action::FocusRight, "c"},  // nothing further right: it stays
                  {Action::FocusDown, "e"},   // below c, e is nearer its column than d
                  {Action::FocusLeft, "d"},  {Action::FocusUp, "a"},
                  {Action::FocusDown, "d"},  {Action::FocusDown, "d"},
              };
  for (const Case& c : cases) {
    Do(c.action);
    EXPECT_EQ(Focused(), c.focused) << "after action " << int(c.action);
  }
  EXPECT_TRUE(clicks.empty()) << "moving clicks nothing";
  Do(Action::Confirm, InputDevice::Controller);
  EXPECT_EQ(clicks, std::vector<std::string>{"d"});
}

TEST_F(FocusTest, ADialogKeepsTheFocusToItselfAndClosingItGivesItBack) {
  Do(Action::FocusDown);
  ASSERT_EQ(Focused(), "a");
  // A full-screen dimmer that closes the dialog, the dialog and its two buttons over the rows.
  GameObject* dim = Clickable("dim", root, {0, 0}, {640, 1136});
  GameObject* dialog = Widget("dialog", root, {0, 100}, {500, 600});
  dialog->AddComponent<Image>();
  Clickable("ok", dialog, {-100, -200}, {160, 80});
  Clickable("cancel", dialog, {100, -200}, {160, 80});
  Step();
  std::vector<std::string> names;
  for (GameObject* c : nav().Controls()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"ok", "cancel"})) << "covered buttons and the backdrop are not controls";

  EXPECT_EQ(Focused(), "ok") << "the focus covered by the dialog moves onto it";
  Do(Action::Confirm);
  EXPECT_EQ(clicks, std::vector<std::string>{"ok"}) << "never a click on what lies under the dialog";
  Do(Action::FocusRight);
  Do(Action::FocusUp);
  EXPECT_EQ(Focused(), "cancel") << "nothing above within the dialog";

  dialog->SetActive(false);
  dim->SetActive(false);
  Step();
  EXPECT_EQ(Focused(), "a") << "with its screen closed the focus takes the first control shown";
  EXPECT_TRUE(FrameShown());
}

TEST_F(FocusTest, TheFrameShowsOverTheFocusedControlOnlyToAPlayerOnKeys) {
  Do(Action::FocusRight);
  ASSERT_EQ(Focused(), "a");
  ASSERT_TRUE(FrameShown());
  const Rect a = ScreenRect(nav().focused());
  const Rect f = ScreenRect(Frame());
  EXPECT_NEAR(f.center().x, a.center().x, 0.01f);
  EXPECT_NEAR(f.center().y, a.center().y, 0.01f);
  EXPECT_NEAR(f.width, a.width + 2 * FocusNavigator::kFramePadding, 0.01f);
  EXPECT_EQ(root->children().back(), Frame()) << "drawn over everything";
  EXPECT_FALSE(Frame()->GetComponent<Image>()->raycastTarget) << "never takes a touch";

  // A view opened later moves to the front; the frame goes back over it.
  Widget("later view", root, {0, -400}, {100, 100})->AddComponent<Image>();
  Step();
  EXPECT_EQ(root->children().back(), Frame());

  Tap(ScreenCenter(root) + vec2(0, 300));
  EXPECT_EQ(clicks, std::vector<std::string>{"b"});
  EXPECT_FALSE(FrameShown()) << "a touch hides it";
  Do(Action::FocusDown, InputDevice::Controller);
  EXPECT_TRUE(FrameShown());
}

TEST_F(FocusTest, AScopesBackControlTakesTheBackKeyAndANonNavigableScopeLetsKeysPass) {
  auto* reader = world().CreateObject("reader")->AddComponent<BackReader>();
  GameObject* screen = Widget("screen", root, {0, 0}, {640, 1136}, {0, 0}, {1, 1});
  screen->AddComponent<Image>();
  auto* scope = screen->AddComponent<FocusScope>();
  scope->back = "box/close";
  GameObject* box = Widget("box", screen, {0, 0}, {400, 400});
  Clickable("close", box, {150, 150}, {60, 60});
  Clickable("go", box, {0, -100}, {200, 80});
  Step();

  world().input().QueueKey(engine::Key::Back);
  Step();
  EXPECT_EQ(clicks, std::vector<std::string>{"close"});
  EXPECT_EQ(reader->seen, 0) << "the key is taken";
  Do(Action::FocusDown);
  EXPECT_EQ(Focused(), "close") << "only the scope's controls";
  Do(Action::FocusDown);
  EXPECT_EQ(Focused(), "go");

  // A scope without navigation (a battle HUD, whose arrows aim): keys pass it by.
  scope->navigate = false;
  scope->back.clear();
  Do(Action::FocusUp);
  Do(Action::Confirm);
  EXPECT_EQ(clicks, std::vector<std::string>{"close"});
  EXPECT_FALSE(FrameShown());
  world().input().QueueKey(engine::Key::Back);
  Step();
  EXPECT_EQ(reader->seen, 1) << "the back key goes on to the game";

  // The topmost scope counts: one opened over the HUD navigates again.
  GameObject* over = Widget("over", root, {0, 0}, {300, 300});
  over->AddComponent<Image>();
  over->AddComponent<FocusScope>();
  Clickable("over button", over, {0, 0}, {100, 60});
  Do(Action::FocusDown);
  EXPECT_EQ(Focused(), "over button");
}

// What the back key does at a scope: its back control clicked (when shown) and the key
// taken, or the key held without a click, or passed on to the game.
TEST_F(FocusTest, TheBackKeyAtAScopeClicksItsBackControlOrIsKeptOrPassesOn) {
  auto* reader = world().CreateObject("reader")->AddComponent<BackReader>();
  GameObject* screen = Widget("screen", root, {0, 0}, {400, 400});
  screen->AddComponent<Image>();
  auto* scope = screen->AddComponent<FocusScope>();
  GameObject* close = Clickable("close", screen, {150, 150}, {60, 60});
  struct Case {
    const char* name;
    const char* back;
    bool closeShown;
    bool keepBack;
    bool clicked;
    bool passedOn;
  };
  const Case cases[] = {
      {"a shown back control", "close", true, false, true, false},
      {"a shown back control, kept too", "close", true, true, true, false},
      {"a hidden back control", "close", false, false, false, true},
      {"a hidden back control, the key kept", "close", false, true, false, false},
      {"a path to nothing", "box/close", true, false, false, true},
      {"no back control", "", true, false, false, true},
      {"no back control, the key kept", "", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scope->back = c.back;
    scope->keepBack = c.keepBack;
    close->SetActive(c.closeShown);
    clicks.clear();
    const int seen = reader->seen;
    world().input().QueueKey(engine::Key::Back);
    Step();
    EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{"close"} : std::vector<std::string>{});
    EXPECT_EQ(reader->seen - seen, c.passedOn ? 1 : 0);
  }
}

// The topmost scope is the one drawn last, whatever order the scopes were made in; a
// hidden one is passed over.
TEST_F(FocusTest, TheScopeDrawnLastIsTheTopmostAndAHiddenOneIsPassedOver) {
  auto scoped = [&](const char* name, vec2 at) {
    GameObject* panel = Widget(name, root, at, {200, 200});
    panel->AddComponent<FocusScope>();
    Clickable(std::string(name) + " button", panel, {0, 0}, {100, 60});
    return panel;
  };
  GameObject* first = scoped("first", {-200, -300});
  GameObject* second = scoped("second", {200, -300});
  Step();
  auto names = [&] {
    std::vector<std::string> out;
    for (GameObject* c : nav().Controls()) out.push_back(c->name());
    return out;
  };
  EXPECT_EQ(names(), std::vector<std::string>{"second button"});
  first->SetAsLastSibling();
  EXPECT_EQ(names(), std::vector<std::string>{"first button"});
  first->SetActive(false);
  EXPECT_EQ(names(), std::vector<std::string>{"second button"});
  second->SetActive(false);
  EXPECT_EQ(names().size(), 5u) << "no scope: every control of the screen";
}

TEST_F(FocusTest, SidewaysStepsAFocusedSliderAndUpAndDownLeaveIt) {
  GameObject* bar = Widget("slider", root, {0, -300}, {400, 40});
  bar->AddComponent<Image>();
  auto* slider = bar->AddComponent<Slider>();
  slider->Configure({{"interactable", true}, {"minValue", -2}, {"maxValue", 2}, {"value", 0}});
  Step();
  Do(Action::FocusDown);
  Do(Action::FocusDown);
  Do(Action::FocusDown);
  ASSERT_EQ(Focused(), "slider");
  struct Case {
    Action action;
    float value;
  };
  const Case cases[] = {{Action::FocusRight, 0.25f}, {Action::FocusRight, 0.5f}, {Action::FocusLeft, 0.25f}};
  for (const Case& c : cases) {
    Do(c.action);
    EXPECT_FLOAT_EQ(slider->value(), c.value);
    EXPECT_EQ(Focused(), "slider");
  }
  Do(Action::FocusUp);
  EXPECT_EQ(Focused(), "d");
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}

}  // namespace
