// The view framework on the real first scene: the scale rule and its log line, the
// views UIManager.Init creates (order, parents, starting states), the hint's timing,
// and the loading overlay above everything, touches included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/register_game.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/ui.h"
#include "meta/ArmoryView.h"
#include "meta/CheckingView2.h"
#include "meta/CheckinView.h"
#include "meta/ItemShopView.h"
#include "meta/MilitaryRankView.h"
#include "meta/MissionView.h"
#include "meta/TomorrowGiftView.h"
#include "test_world.h"
#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/IMetaScreens.h"
#include "ui/LoadingView.h"
#include "ui/PushLevelView.h"
#include "ui/ResurrectionView.h"
#include "ui/SettingView.h"
#include "ui/ShowRewardView.h"
#include "battle/GameManager.h"
#include "ui/TryGunView.h"
#include "ui/UIManager.h"
#include "ui/UiModule.h"
#include "ui/WinView.h"

namespace {

using engine::GameObject;
using holdout::UIManager;

// A fresh World on the staged assets with the game's components, on a chosen screen.
class ViewFramework : public holdout::testing::TestWorld {
 protected:
  void SetUp() override {
    // Component types are registered before the world is set up, since the first scene and the
    // view templates name them.
    holdout::RegisterGameComponents();
    TestWorld::SetUp();
  }
  engine::WorldOptions Options() override {
    auto o = TestWorld::Options();
    // Taken from the member, so a fixture that assigns screen ahead of SetUp decides the size the
    // world starts with.
    o.screenSize = screen;
    return o;
  }
  // Builds the first scene and runs its start-up on the first frame, as the game does.
  // A first start opens today's check-in over the home screen; closeCheckIn puts it
  // away, as the player would, so the home screen takes the touches.
  GameObject* StartGame(bool closeCheckIn = true) {
    // Failures are recorded with EXPECT because this method returns a value. The result is the UI
    // root's object, or null if the start-up left no UIManager, so tests that use it assert on it
    // first.
    scene = engine::Instantiate("Scenes/Main");
    EXPECT_NE(scene, nullptr);
    Step();
    UIManager* ui = UIManager::Instance();
    EXPECT_TRUE(ui && ui->initialized()) << "the first frame runs the start-up";
    if (closeCheckIn && holdout::CheckingView2::Instance()) holdout::CheckingView2::Instance()->ToHide();
    return ui ? ui->gameObject() : nullptr;
  }
  static engine::vec2 Centre(GameObject* obj) { return engine::ui::ScreenCenter(obj); }
  void Tap(engine::vec2 p) {
    // Down and Up are queued together and handled within one frame, so a tap leaves no pointer
    // held for the next one.
    world().input().QueuePointer(engine::PointerAction::Down, p);
    world().input().QueuePointer(engine::PointerAction::Up, p);
    Step();
  }

  glm::ivec2 screen{640, 1136};
  GameObject* scene = nullptr;
};

// The logged text is kept as a literal because its formatting is under test as well: at most seven
// significant digits without trailing zeros, so 640 / 1136 reads 0.5633803 and a ratio of one
// reads 1.
struct ScaleCase {
  glm::ivec2 screen;
  float ratio;
  const char* logged;
};

class UiScaleRatio : public ViewFramework, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which creates the world with the size held in screen.
    screen = GetParam().screen;
    ViewFramework::SetUp();
  }
};

// The narrower side fits; the canvas that draws the templates agrees with the ratio.
TEST_P(UiScaleRatio, NarrowerSideFitsAndTheRatioIsLogged) {
  const ScaleCase& c = GetParam();
  GameObject* root = StartGame();
  ASSERT_NE(root, nullptr);
  const UIManager* ui = UIManager::Instance();
  EXPECT_FLOAT_EQ(ui->scaleRatio, c.ratio);
  // The design's own width over height, about 0.563. It is the same expected value for all the
  // screens, unlike scaleRatio.
  EXPECT_FLOAT_EQ(ui->designRatio, 640.f / 1136.f);
  EXPECT_FLOAT_EQ(root->GetComponent<engine::ui::Canvas>()->scaleRatio(), c.ratio);
  const auto log = engine::Log::Captured();
  // The whole line must match, but it may stand anywhere in the log, as the start-up logs other
  // things around it.
  EXPECT_NE(std::find(log.begin(), log.end(), std::string("scaleRatio: ") + c.logged), log.end())
      << "no line \"scaleRatio: " << c.logged << "\"";
}

INSTANTIATE_TEST_SUITE_P(Screens, UiScaleRatio,
                         ::testing::Values(ScaleCase{{640, 1136}, 1.f, "1"},
                                           ScaleCase{{1080, 1920}, 1080.f / 640.f, "1.6875"},
                                           ScaleCase{{1536, 2048}, 2048.f / 1136.f, "1.802817"},
                                           ScaleCase{{1136, 640}, 640.f / 1136.f, "0.5633803"}),
                         [](const auto& info) {
                           return std::to_string(info.param.screen.x) + "x" + std::to_string(info.param.screen.y);
                         });

TEST_F(ViewFramework, ScaleRatioFollowsAResizedWindow) {
  StartGame();
  // Only the input's screen size changes. The new ratio is expected after the next frame, without
  // a second start-up.
  world().input().SetScreenSize({1080, 1920});
  Step();
  EXPECT_FLOAT_EQ(UIManager::Instance()->scaleRatio, 1080.f / 640.f);
  // Checks the last line rather than searching the log, so the line must come from the resize with
  // nothing logged after it.
  EXPECT_EQ(engine::Log::Captured().back(), "scaleRatio: 1.6875");
}

TEST_F(ViewFramework, InitCreatesTheViewsInOrderUnderTheUiRoot) {
  GameObject* root = StartGame();
  ASSERT_NE(root, nullptr);
  const auto& created = UIManager::Instance()->createdViews();
  std::vector<std::string> names;
  for (const auto& v : created) names.push_back(v.name);
  std::vector<std::string> order = UIManager::CreationOrder();
  // The fixed sizes, 19 ordered views and 21 in all, also keep the indexes 2 and 18 used below
  // within range.
  ASSERT_EQ(order.size(), 19u);
  // Works on a copy of the ordered names, so appending the late ones leaves UIManager's own list
  // alone.
  order.insert(order.end(), UIManager::LateCreationOrder().begin(), UIManager::LateCreationOrder().end());
  EXPECT_EQ(names, order) << "the ordered views, then the late ones";
  ASSERT_EQ(names.size(), 21u);

  // Each view is its class's Instance, and all but the missions panel are the UI
  // root's children in creation order.
  std::vector<GameObject*> underRoot;
  for (const auto& v : created) {
    ASSERT_TRUE(v.view) << v.name << " made no view";
    // The missions panel is left out because its parent is the home screen, which is checked
    // separately at the end.
    if (v.name != "MissionView") underRoot.push_back(v.view->gameObject());
  }
  // The two pointers have different static types, so they are compared as plain addresses: the
  // class's Instance must be the very object that was created.
  EXPECT_EQ(static_cast<void*>(holdout::HomeView::Instance()), static_cast<void*>(created[2].view.get()));
  EXPECT_EQ(static_cast<void*>(holdout::LoadingView::Instance()), static_cast<void*>(created[18].view.get()));
  std::vector<GameObject*> children = root->children();
  // Comparing the whole lists covers the order and also rules out missing or additional children
  // of the root.
  EXPECT_EQ(children, underRoot);
  // The overlay lies above every ordered view; only the late views, hidden and
  // brought forward when shown, come after it.
  const size_t late = UIManager::LateCreationOrder().size();
  // The sizes are unsigned, so this must hold before subtracting, or the indexes below would wrap
  // around. With 20 children and 2 late views the overlay is child 17, one less than its creation
  // index 18, because the missions panel isn't among them.
  ASSERT_GT(children.size(), late);
  EXPECT_EQ(children[children.size() - late - 1], holdout::LoadingView::Instance()->gameObject());
  for (size_t i = children.size() - late; i < children.size(); ++i)
    EXPECT_FALSE(children[i]->activeSelf()) << children[i]->name();

  // The missions panel sits under the home screen, just before its quest button.
  GameObject* home = holdout::HomeView::Instance()->gameObject();
  GameObject* panel = holdout::MissionView::Instance()->gameObject();
  GameObject* quest = holdout::HomeView::Instance()->Btn_Quest->gameObject();
  ASSERT_EQ(panel->parent(), home);
  ASSERT_EQ(quest->parent(), home);
  EXPECT_EQ(panel->GetSiblingIndex() + 1, quest->GetSiblingIndex());
  EXPECT_EQ(quest->GetSiblingIndex(), static_cast<int>(home->childCount()) - 1)
      << "the quest button is the home screen's last widget, so nothing else of it is drawn over the panel";
}

TEST_F(ViewFramework, ViewsStartInTheirStates) {
  // Keeps the check-in open, as its visible state on a first start is one of the states being
  // checked.
  StartGame(false);
  struct Expect {
    const char* view;
    bool active;
  };
  // Shown: the currency bar, the chapter strip, the home screen and the login gift, and
  // on a first start today's check-in; the others are hidden, by their starting ToHide
  // or by their saved template.
  const Expect expected[] = {{"CurrencyView", true},      {"PushLevelView", true},  {"HomeView", true},
                             {"BattleView", false},       {"CheckinView", false},   {"TomorrowGiftView", true},
                             {"MilitaryRankView", false}, {"ArmoryView", false},    {"MissionView", false},
                             {"ItemShopView", false},     {"WinView", false},       {"SettingView", false},
                             {"TryGunView", false},       {"GameGuideView", false}, {"CheckingView2", true},
                             {"ShowRewardView", false},   {"HintView", false},      {"ResurrectionView", false},
                             {"LoadingView", false},      {"LotteryView", false},   {"LotteryRewardView", false}};
  const auto& created = UIManager::Instance()->createdViews();
  // The table and the created views are walked with one index, so equal lengths are required first
  // and equal names at each step. A new view needs its row here at its place in the creation
  // order.
  ASSERT_EQ(created.size(), std::size(expected));
  for (size_t i = 0; i < created.size(); ++i) {
    ASSERT_EQ(created[i].name, expected[i].view);
    // Tests the effective state, parents included. The missions panel therefore counts as hidden
    // although the home screen above it is shown.
    EXPECT_EQ(created[i].view->gameObject()->activeInHierarchy(), expected[i].active) << created[i].name;
  }
  EXPECT_FALSE(holdout::ItemShopView::Instance()->isOpen());
  EXPECT_TRUE(holdout::MissionView::Instance()->isOutside);

  // The dump lists the same, for scripts and people.
  const auto views = world().dumpSections().at("views")();
  ASSERT_EQ(views.size(), created.size());
  EXPECT_EQ(views[2]["view"], "HomeView");
  EXPECT_EQ(views[2]["path"], "HomeView(Clone)");
  EXPECT_EQ(views[2]["activeInHierarchy"], true);
  // The entry's path includes the parent, so this also shows that the panel hangs under the home
  // screen.
  EXPECT_EQ(views[8]["path"], "HomeView(Clone)/MissionView(Clone)");
  EXPECT_EQ(views[18]["activeSelf"], false);
}

TEST_F(ViewFramework, InitRunsOnceAndTeardownForgetsTheViews) {
  StartGame();
  // Taken before the second Init as the baseline, since a repeated creation would show as extra
  // children of the root.
  const size_t children = UIManager::Instance()->gameObject()->childCount();
  UIManager::Instance()->Init();
  EXPECT_EQ(UIManager::Instance()->gameObject()->childCount(), children) << "a second Init makes no second copy";
  EXPECT_EQ(engine::Log::Captured().back(), "UIManager.Init ran twice; the views already exist");

  Restart();
  // The Instance accessors outlive a world, so after a restart they must give null and not a view
  // of the world that is gone.
  EXPECT_EQ(UIManager::Instance(), nullptr);
  EXPECT_EQ(holdout::HomeView::Instance(), nullptr);
  EXPECT_EQ(holdout::MissionView::Instance(), nullptr);
  EXPECT_EQ(holdout::LoadingView::Instance(), nullptr);
}

TEST_F(ViewFramework, ANewHintReplacesTheTextAndHidesTwoSecondsAfterTheLatestCall) {
  StartGame();
  auto* hint = holdout::HintView::Instance();
  GameObject* obj = hint->gameObject();
  // Time is counted from here: first call at 0 s, second at 1.0 s, checks at 2.5 s and 3.1 s. If
  // the first call's timer still counted, the hint would be gone by the check at 2.5 s.
  hint->ToShow("Not Enough gold");
  EXPECT_TRUE(obj->activeInHierarchy());
  EXPECT_EQ(hint->txt_Des->text(), "Not Enough gold");
  EXPECT_EQ(obj, obj->parent()->children().back()) << "a hint comes to the front";

  StepSeconds(1.0);
  hint->ToShow("Not Enough Diamonds");
  EXPECT_EQ(hint->txt_Des->text(), "Not Enough Diamonds") << "the second text shows at once";
  StepSeconds(1.5);
  EXPECT_TRUE(obj->activeInHierarchy()) << "2.5 s after the first call, 1.5 s after the second: still shown";
  // Brings the time to 2.1 s after the second call. The checks stay 0.1 s or more away from the 2
  // second limit, because time advances in whole frames.
  StepSeconds(0.6);
  EXPECT_FALSE(obj->activeInHierarchy()) << "hidden 2 s after the second call";

  // Hidden at once by its close handler; a later hint starts its own 2 seconds.
  hint->ToShow("Get 3 Grenade");
  // Hiding and showing again happen without a frame between them, so the later hint must start
  // cleanly from the same moment.
  hint->ToHide();
  EXPECT_FALSE(obj->activeInHierarchy());
  hint->ToShow("Diamond + 200");
  // 1.9 s and then 2.1 s after the last call, one check on each side of the limit.
  StepSeconds(1.9);
  EXPECT_TRUE(obj->activeInHierarchy());
  StepSeconds(0.2);
  EXPECT_FALSE(obj->activeInHierarchy());
}

TEST_F(ViewFramework, LoadingCoversAVisibleHintThatStillHidesOnTime) {
  StartGame();
  auto* hint = holdout::HintView::Instance();
  auto* loading = holdout::LoadingView::Instance();
  hint->ToShow("Not Enough Diamonds");
  StepSeconds(0.5);
  loading->ToShow();
  GameObject* root = UIManager::Instance()->gameObject();
  EXPECT_EQ(root->children().back(), loading->gameObject());
  // A higher sibling index is drawn later, so the overlay lies over the hint even though the hint
  // had come to the front before it.
  EXPECT_GT(loading->gameObject()->GetSiblingIndex(), hint->gameObject()->GetSiblingIndex());
  // What takes a touch at the hint's centre is the overlay.
  GameObject* hit = engine::ui::EventSystem::Get(world()).Raycast(Centre(hint->txt_Des->gameObject()));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit, loading->gameObject());

  // 0.5 s before the overlay plus 1.6 s now makes 2.1 s since the hint was shown, just past its
  // limit.
  StepSeconds(1.6);
  EXPECT_FALSE(hint->gameObject()->activeInHierarchy()) << "the hint's 2 s run under the overlay too";
  EXPECT_TRUE(loading->gameObject()->activeInHierarchy());
  loading->ToHide();
  EXPECT_FALSE(loading->gameObject()->activeInHierarchy());
}

TEST_F(ViewFramework, ATapUnderTheLoadingOverlayDoesNotReachTheWidget) {
  StartGame();
  // The point is read once and used for both taps. The check-in must already be closed, as
  // StartGame does by default, or it would lie over the button.
  const engine::vec2 at = Centre(holdout::HomeView::Instance()->Btn_StartGame->gameObject());
  GameObject* hud = holdout::BattleView::Instance()->gameObject();

  holdout::LoadingView::Instance()->ToShow();
  // The battle screen starts hidden, so its becoming visible is the sign that the start button was
  // pressed.
  Tap(at);
  EXPECT_FALSE(hud->activeInHierarchy()) << "the start button under the overlay starts nothing";
  holdout::LoadingView::Instance()->ToHide();
  // The counterpart that gives the first half its meaning: it shows that the point really hits the
  // button, so the earlier miss was due to the overlay.
  Tap(at);
  EXPECT_TRUE(hud->activeInHierarchy()) << "the same tap reaches the start button once the overlay is gone";
}

TEST_F(ViewFramework, MetaScreensOpenAndCloseTheMissionsPanelAndTheShop) {
  StartGame();
  // The pointer is null until an implementation is installed, so the test stops here instead of
  // calling through it.
  holdout::IMetaScreens* meta = UIManager::MetaScreens();
  ASSERT_NE(meta, nullptr) << "src/meta installs its side at registration";
  auto* missions = holdout::MissionView::Instance();
  auto* shop = holdout::ItemShopView::Instance();
  GameObject* root = UIManager::Instance()->gameObject();

  meta->ToggleMissions();
  EXPECT_TRUE(missions->gameObject()->activeInHierarchy());
  EXPECT_FALSE(missions->isOutside);
  EXPECT_EQ(root->children().back(), holdout::HomeView::Instance()->gameObject())
      << "the panel brings its parent, the home screen, to the front";
  meta->ToggleMissions();
  // The flag changes at once while the panel is still moving, so the position is read only after
  // another 0.6 s.
  EXPECT_TRUE(missions->isOutside);
  StepSeconds(0.6);
  // x plus width is the panel's right edge. At or below 0 nothing of it is left on the screen.
  EXPECT_LE(engine::ui::ScreenRect(missions->gameObject()).x + engine::ui::ScreenRect(missions->gameObject()).width,
            0.f)
      << "slid out of view to the left";

  meta->ToggleItemShop();
  EXPECT_TRUE(shop->isOpen());
  // Makes the index size() - 2 valid below; with fewer than two children the unsigned subtraction
  // would wrap around.
  ASSERT_GE(root->children().size(), 2u);
  EXPECT_EQ(root->children().back(), holdout::CurrencyView::Instance()->gameObject()) << "the wallet stays in sight";
  EXPECT_EQ(root->children()[root->children().size() - 2], shop->gameObject()) << "over every other view";
  meta->ToggleItemShop();
  EXPECT_FALSE(shop->isOpen());
  EXPECT_FALSE(shop->gameObject()->activeInHierarchy());
  // Called twice on purpose. Two toggles would close the shop again, whereas showing must leave it
  // open.
  meta->ShowItemShop();
  meta->ShowItemShop();
  EXPECT_TRUE(shop->isOpen()) << "showing an open shop leaves it open";
}

TEST_F(ViewFramework, AFirstSceneWithoutAViewTemplateStopsTheStartWithItsName) {
  // The start-up stops when a view cannot be built, and says which.
  scene = engine::Instantiate("Scenes/Main");
  ASSERT_NE(scene, nullptr);
  auto controllers = scene->GetComponentsInChildren<holdout::GameManager>(true);
  ASSERT_EQ(controllers.size(), 1u);
  // Replaces the creator registered for WinView with one whose template doesn't exist, so the
  // start-up fails in the middle of creating the views. Creators are kept outside the world and
  // would stay replaced in later tests.
  holdout::UIManager::RegisterViewCreator("WinView", []() -> engine::Component* {
    return holdout::InstantiateView<holdout::WinView>("UI/NoSuchView", holdout::UiRootObject(), "WinView");
  });
  std::string error;
  const bool ok = controllers[0]->RunLaunch(&error);
  // Placed directly after the launch and ahead of the checks, so the creator is restored whatever
  // they find.
  holdout::RegisterUiModule();  // the real creator back, for the tests that follow
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("UI/NoSuchView"), std::string::npos) << error;
  std::string again;
  // By now the working creator is back, yet the second call still returns false with the same
  // text. The first outcome is kept and the views aren't tried again.
  EXPECT_FALSE(controllers[0]->RunLaunch(&again)) << "the start-up runs once";
  EXPECT_EQ(again, error);
}

}  // namespace
