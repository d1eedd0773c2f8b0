// The tutorial overlay on a first run, driven by the finger through the real event
// system: the hole over the start button, the aiming lesson, the first hit, the
// switch arrow and the grenade; the molotov and landmine guides of chapters 2 and 3;
// and the hole's touch filter against the hole the mask draws, on several screens.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "battle/ZombieRuntime.h"
#include "engine/scene3d/camera.h"
#include "engine/ui/draw_list.h"
#include "hud_fixture.h"
#include "meta/CheckinView.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/HomeView.h"
#include "ui/PushLevelView.h"
#include "ui/SettingView.h"
#include "ui/TryGunView.h"
#include "ui/WinView.h"

namespace {

using engine::vec2;
using holdout::BattleView;
using holdout::ECombatItemType;
using holdout::GameDataManager;
using holdout::GameGuideView;
using holdout::HomeView;

constexpr const char* kAimText = "Move the reticle to aim at the zombies";

float Distance(vec2 a, vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

class Tutorial : public holdout::testing::HudWorld {
 protected:
  void SetUp() override {
    keepTutorial = true;
    HudWorld::SetUp();
  }
  engine::WorldOptions Options() override {
    auto o = HudWorld::Options();
    o.screenSize = screen;
    return o;
  }

  static GameGuideView* guide() { return GameGuideView::Instance(); }
  static HomeView* home() { return HomeView::Instance(); }
  static BattleView* hud() { return BattleView::Instance(); }
  static bool MaskShown() { return Shown(guide()->img_mask); }
  static std::string GuideText() { return TextOf(guide()->txt_Guide); }
  static int SavedItems(ECombatItemType type) { return GameDataManager::GetCombatItem(type)->count; }

  struct DrawnHole {
    vec2 centre;
    float radius;
  };
  // The hole as the mask hands it to the renderer now, in screen pixels.
  static DrawnHole Drawn() {
    engine::GameObject* mask = guide()->img_mask->gameObject();
    engine::ui::NodeFrame frame;
    EXPECT_TRUE(engine::ui::FrameOf(mask, &frame));
    engine::ui::DrawBatch batch;
    guide()->img_mask->Emit(batch, frame, engine::ui::SpaceOf(mask));
    EXPECT_EQ(batch.material, engine::ui::DrawMaterial::CircleHoleMask);
    return {batch.holeCenter, batch.holeRadius};
  }
  static vec2 Centre(engine::Component* c) { return engine::ui::ScreenCenter(c->gameObject()); }
  // The ring that marks the hole: on its centre, just clear of its rim, at any pulse.
  static void ExpectRingOnTheHole() {
    const DrawnHole hole = Drawn();
    ASSERT_TRUE(Shown(guide()->img_Ring));
    const engine::Rect ring = engine::ui::ScreenRect(guide()->img_Ring->gameObject());
    const float scale = holdout::UIManager::Instance()->scaleRatio;
    EXPECT_LE(Distance(ring.center(), hole.centre), 1.f);
    EXPECT_GT(ring.width / 2.f, hole.radius) << "the ring covers part of the hole";
    EXPECT_LT(ring.width / 2.f, (hole.radius + 20.f * scale) * 1.2f) << "the ring strays from the hole";
    ExpectRingClearOfTheItemCount();
  }
  // The ring as drawn now never crosses the item button's count pill: no point of the
  // pill between the hole's rim and the ring's edge lies under the ring's triangles.
  static void ExpectRingClearOfTheItemCount() {
    engine::GameObject* pill = hud() ? hud()->gameObject()->FindInDescendants("box_ItemCount") : nullptr;
    if (!pill || !pill->activeInHierarchy()) return;
    engine::GameObject* ringObject = guide()->img_Ring->gameObject();
    engine::ui::NodeFrame frame;
    ASSERT_TRUE(engine::ui::FrameOf(ringObject, &frame));
    engine::ui::DrawBatch batch;
    guide()->img_Ring->Emit(batch, frame, engine::ui::SpaceOf(ringObject));
    const DrawnHole hole = Drawn();
    const float outer = engine::ui::ScreenRect(ringObject).width / 2.f;
    auto drawnAt = [&](vec2 p) {
      auto cross = [](vec2 a, vec2 b, vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
      for (size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
        const vec2 a = batch.vertices[batch.indices[i]].position, b = batch.vertices[batch.indices[i + 1]].position,
                   c = batch.vertices[batch.indices[i + 2]].position;
        const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
        if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0))) return true;
      }
      return false;
    };
    const engine::Rect r = engine::ui::ScreenRect(pill);
    int crossed = 0, near = 0;
    for (int i = 0; i <= 16; ++i)
      for (int j = 0; j <= 8; ++j) {
        const vec2 p{r.x + r.width * i / 16.f, r.y + r.height * j / 8.f};
        const float d = Distance(p, hole.centre);
        if (d <= hole.radius || d >= outer) continue;
        ++near;
        crossed += drawnAt(p);
      }
    EXPECT_EQ(crossed, 0) << "the ring crosses the count pill at " << crossed << " of " << near << " points";
  }
  // The UI root draws its views in child order, the later over the earlier.
  static bool DrawnOver(engine::Component* over, engine::Component* under) {
    const auto& views = over->gameObject()->parent()->children();
    return std::find(views.begin(), views.end(), over->gameObject()) >
           std::find(views.begin(), views.end(), under->gameObject());
  }
  // The mask darkens what the battle started or left on top: the HUD, the currency
  // bar and the chapter strip.
  static void ExpectMaskOverTheBattleScreens() {
    for (engine::Component* view :
         {static_cast<engine::Component*>(hud()), static_cast<engine::Component*>(holdout::CurrencyView::Instance()),
          static_cast<engine::Component*>(holdout::PushLevelView::Instance())})
      EXPECT_TRUE(DrawnOver(guide(), view)) << view->gameObject()->name() << " is drawn over the mask";
  }

  void TapAt(vec2 at) {
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
  }
  // The front sight held over the first zombie that is up, until the gun's own fire
  // lands a shot on it.
  void HitAZombie() {
    engine::GameObject* sight = hud()->img_FrontSight->gameObject();
    for (int i = 0; i < 1200 && gm->needCombatGuide; ++i) {
      const auto zombies = holdout::ZombieManager::Instance()->LiveZombies();
      if (!zombies.empty()) {
        const auto& body = zombies.front()->transform();
        const engine::vec3 s =
            gm->mainCamera->WorldToScreenPoint(body.position() + engine::vec3{0.f, body.lossyScale().y, 0.f});
        sight->rectTransform()->SetAnchoredPosition(engine::ui::ScreenToLocal(sight->parent(), {s.x, s.y}));
      }
      Step();
    }
    ASSERT_FALSE(gm->needCombatGuide) << "no zombie was hit within 20 s";
  }
  // A chapter's trial-gun offer opens with its guide; it lies in front of the mask,
  // so its close button still takes the finger.
  void CloseTrialOffer() {
    holdout::TryGunView* offer = holdout::TryGunView::Instance();
    if (!offer || !Shown(offer)) return;
    ASSERT_TRUE(Tap(offer->img_Close));
    EXPECT_FALSE(Shown(offer));
    EXPECT_FALSE(gm->isGamePaused());
  }

  glm::ivec2 screen{640, 1136};
};

TEST_F(Tutorial, TheFirstBattleIsWalkedThroughFromTheStartButtonToTheGrenade) {
  // Closing the first check-in opened step 0: everything dark but the start button.
  ASSERT_TRUE(Shown(guide()));
  EXPECT_TRUE(MaskShown());
  EXPECT_EQ(GuideText(), "");
  EXPECT_LE(Distance(Drawn().centre, Centre(home()->Btn_StartGame.get())), 1.f);
  EXPECT_FLOAT_EQ(Drawn().radius, 90.f);
  ExpectRingOnTheHole();

  ASSERT_TRUE(Tap(home()->btn_Setting));
  EXPECT_FALSE(Shown(holdout::SettingView::Instance())) << "the mask swallows taps outside the hole";
  EXPECT_FALSE(HudShown());

  ASSERT_TRUE(Tap(home()->Btn_StartGame));
  ASSERT_TRUE(HudShown());
  EXPECT_EQ(guide()->currentStep(), 3) << "the HUD and the start button each advanced once";
  EXPECT_FALSE(MaskShown());
  EXPECT_EQ(GuideText(), kAimText);
  EXPECT_FALSE(Shown(guide()->img_Ring)) << "no hole, no ring";
  EXPECT_TRUE(Shown(guide()->img_1));
  EXPECT_TRUE(Shown(guide()->img_2));
  EXPECT_EQ(hud()->nowUse(), 3) << "one item before the grenade, for the arrow to reach it";

  // The finger sweeps, and the aiming pad still drags under the overlay.
  const vec2 fingerAt = guide()->img_2->gameObject()->rectTransform()->anchoredPosition;
  StepSeconds(0.3);
  EXPECT_NE(guide()->img_2->gameObject()->rectTransform()->anchoredPosition, fingerAt);
  const vec2 dragged = BeginDrag();
  Pointer(engine::PointerAction::Move, dragged + vec2{100.f, 0.f});
  EXPECT_GT(hud()->img_FrontSight->gameObject()->rectTransform()->anchoredPosition.x, 0.f);
  Pointer(engine::PointerAction::Up, dragged + vec2{100.f, 0.f});

  ASSERT_NO_FATAL_FAILURE(HitAZombie());
  EXPECT_FALSE(gm->needCombatGuide);
  EXPECT_TRUE(MaskShown());
  EXPECT_EQ(GuideText(), "Click the arrow to switch to Grenade");
  EXPECT_FALSE(Shown(guide()->img_1));
  EXPECT_FALSE(Shown(guide()->img_2));
  EXPECT_LE(Distance(Drawn().centre, Centre(hud()->SwitchItem.get())), 1.f);
  ExpectMaskOverTheBattleScreens();
  ExpectRingOnTheHole();

  const bool autoFire = gun->IsAuto();
  ASSERT_TRUE(Tap(hud()->img_Reload));
  EXPECT_EQ(gun->IsAuto(), autoFire) << "the fire-mode button lies outside the hole";

  ASSERT_TRUE(Tap(hud()->SwitchItem));
  EXPECT_EQ(hud()->nowUse(), 1);
  EXPECT_EQ(GuideText(), "Tap on the Grenade in the corner");
  EXPECT_LE(Distance(Drawn().centre, Centre(hud()->img_CombatItem.get())), 1.f);
  ExpectRingOnTheHole();

  const int grenades = SavedItems(ECombatItemType::Grenade);
  ASSERT_GE(grenades, 1) << "a first run is given a grenade for this";
  ASSERT_TRUE(Tap(hud()->img_CombatItem));
  EXPECT_FALSE(Shown(guide()));
  EXPECT_EQ(SavedItems(ECombatItemType::Grenade), grenades - 1);
  EXPECT_EQ(gm->minusedHeart, 0);
}

// A curious first-timer presses the arrow and the grenade during the aiming lesson:
// neither may run the guide ahead of the screen or spend the grenade it teaches.
TEST_F(Tutorial, TheItemControlsWaitThroughTheAimingLesson) {
  ASSERT_TRUE(Tap(home()->Btn_StartGame));
  ASSERT_EQ(GuideText(), kAimText);
  const int grenades = SavedItems(ECombatItemType::Grenade);
  ASSERT_GE(grenades, 1);
  for (int press = 0; press < 2; ++press) {
    ASSERT_TRUE(Tap(hud()->SwitchItem));
    ASSERT_TRUE(Tap(hud()->img_CombatItem));
  }
  EXPECT_EQ(guide()->currentStep(), 3);
  EXPECT_EQ(GuideText(), kAimText);
  EXPECT_EQ(hud()->nowUse(), 3);
  EXPECT_EQ(SavedItems(ECombatItemType::Grenade), grenades);
  EXPECT_FALSE(gm->isGamePaused()) << "no shop opened over the lesson";

  ASSERT_NO_FATAL_FAILURE(HitAZombie());
  EXPECT_EQ(GuideText(), "Click the arrow to switch to Grenade");
  ASSERT_TRUE(Tap(hud()->SwitchItem));
  EXPECT_EQ(hud()->nowUse(), 1);
  EXPECT_EQ(GuideText(), "Tap on the Grenade in the corner");
  ASSERT_TRUE(Tap(hud()->img_CombatItem));
  EXPECT_FALSE(Shown(guide()));
  EXPECT_EQ(SavedItems(ECombatItemType::Grenade), grenades - 1);
}

// The check-in opens again on the first day: over midnight, or from its weekly tab.
class TutorialBeforeCheckIn : public Tutorial {
 protected:
  void SetUp() override {
    keepCheckIn = true;
    Tutorial::SetUp();
  }
};

TEST_F(TutorialBeforeCheckIn, EitherCloseOfTheFirstCheckInOpensTheHoleOnceAndOnlyOnce) {
  holdout::CheckingView2* checkIn = holdout::CheckingView2::Instance();
  ASSERT_TRUE(Shown(checkIn));
  ASSERT_FALSE(Shown(guide()));
  // From the weekly tab, whose board has a close of its own.
  ASSERT_TRUE(Tap(checkIn->btn_TabWeekly));
  ASSERT_TRUE(Tap(holdout::CheckinView::Instance()->img_Close));
  EXPECT_TRUE(Shown(guide()));
  EXPECT_EQ(guide()->currentStep(), 1);
  // The screen shown again and closed again leaves the guide on its first step.
  checkIn->ToShow();
  ASSERT_TRUE(Tap(checkIn->img_Close));
  EXPECT_EQ(guide()->currentStep(), 1);
  EXPECT_TRUE(MaskShown());
  ASSERT_TRUE(Tap(home()->Btn_StartGame));
  EXPECT_EQ(GuideText(), kAimText);
}

TEST_F(Tutorial, EachStepIsLoggedAndAdvancingPastTheLastOnlyLogs) {
  engine::Log::ClearCapture();
  for (int i = guide()->currentStep(); i < static_cast<int>(guide()->steps().size()); ++i) guide()->NextStep();
  const std::string last = GuideText();
  const vec2 hole = Drawn().centre;
  guide()->NextStep();
  const std::string line = "执行新手引导 ";
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Logged(line + std::to_string(i)), 1) << i;
  EXPECT_EQ(Logged("step超出它的数组长度"), 1);
  EXPECT_EQ(guide()->currentStep(), 5);
  EXPECT_EQ(GuideText(), last);
  EXPECT_TRUE(MaskShown());
  EXPECT_EQ(Drawn().centre, hole);
}

TEST_F(Tutorial, ATouchOnTheRimPassesThroughTheHoleAndOnePixelBeyondIsSwallowed) {
  const vec2 c = guide()->HoleCenterPixels();
  struct Case {
    float distance;
    bool swallowed;
  };
  for (const Case k : {Case{0.f, false}, Case{89.f, false}, Case{90.f, false}, Case{91.f, true}, Case{400.f, true}}) {
    SCOPED_TRACE(k.distance);
    EXPECT_EQ(guide()->IsRaycastLocationValid(c + vec2{k.distance, 0.f}), k.swallowed);
    EXPECT_EQ(guide()->IsRaycastLocationValid(c - vec2{0.f, k.distance}), k.swallowed);
  }
}

TEST_F(Tutorial, ChaptersTwoAndThreeTeachTheirItemOnceWithTheItemGivenForIt) {
  // The first battle is left for home, which ends its tutorial.
  ASSERT_TRUE(Tap(home()->Btn_StartGame));
  gm->BackToHomeView();
  ASSERT_FALSE(Shown(guide()));
  struct Case {
    int chapter;
    ECombatItemType item;
    const char* name;
    int startsOn, switchesTo;
    bool holdout::GameManager::*pending;
    bool trialOffer;  // the chapter also offers a trial gun
  };
  for (const Case c :
       {Case{2, ECombatItemType::Molotov, "Molotov", 1, 2, &holdout::GameManager::needMolotovGuide, false},
        Case{3, ECombatItemType::Landmine, "Landmine", 2, 3, &holdout::GameManager::needLandmineGuide, true}}) {
    SCOPED_TRACE(c.name);
    GameDataManager::gameSave.currPushLevel = c.chapter;
    const int before = SavedItems(c.item);
    ASSERT_TRUE(Tap(home()->Btn_StartGame));
    EXPECT_EQ(Shown(holdout::TryGunView::Instance()), c.trialOffer);
    if (c.trialOffer) {
      EXPECT_TRUE(DrawnOver(holdout::TryGunView::Instance(), guide())) << "the offer's close must take the finger";
    }
    ExpectMaskOverTheBattleScreens();
    ASSERT_NO_FATAL_FAILURE(CloseTrialOffer());
    EXPECT_EQ(SavedItems(c.item), before + 1);
    ASSERT_TRUE(Shown(guide()));
    EXPECT_TRUE(MaskShown());
    EXPECT_EQ(GuideText(), std::string("Click the arrow to switch to ") + c.name);
    EXPECT_LE(Distance(Drawn().centre, Centre(hud()->SwitchItem.get())), 1.f);
    EXPECT_EQ(hud()->nowUse(), c.startsOn);
    EXPECT_FALSE(Shown(guide()->img_2)) << "no finger in the item guides";

    ASSERT_TRUE(Tap(hud()->SwitchItem));
    EXPECT_EQ(hud()->nowUse(), c.switchesTo);
    EXPECT_EQ(TextOf(hud()->txt_GrenadeNum), std::to_string(before + 1));
    EXPECT_FALSE(gm->*c.pending);
    EXPECT_EQ(GuideText(), std::string("Tap on the ") + c.name + " in the corner");
    EXPECT_LE(Distance(Drawn().centre, Centre(hud()->img_CombatItem.get())), 1.f);
    ASSERT_TRUE(Tap(hud()->img_CombatItem));
    EXPECT_FALSE(Shown(guide()));
    EXPECT_EQ(SavedItems(c.item), before);
    gm->BackToHomeView();

    // Once taught, the chapter starts plainly.
    ASSERT_TRUE(Tap(home()->Btn_StartGame));
    CloseTrialOffer();
    EXPECT_EQ(SavedItems(c.item), before);
    EXPECT_FALSE(Shown(guide()));
    gm->BackToHomeView();
  }
}

TEST_F(Tutorial, TheResultScreensNextButtonStartsTheMolotovGuide) {
  ASSERT_TRUE(Tap(home()->Btn_StartGame));
  gm->GameOver_Win();
  holdout::WinView* result = holdout::WinView::Instance();
  ASSERT_TRUE(Shown(result));
  EXPECT_FALSE(Shown(guide())) << "the result screen ends the first battle's tutorial";
  ASSERT_EQ(GameDataManager::gameSave.currPushLevel, 2);
  StepSeconds(2);
  const int before = SavedItems(ECombatItemType::Molotov);
  ASSERT_TRUE(Tap(result->Btn_next));
  ASSERT_TRUE(HudShown());
  EXPECT_EQ(SavedItems(ECombatItemType::Molotov), before + 1);
  EXPECT_TRUE(Shown(guide()));
  EXPECT_EQ(GuideText(), "Click the arrow to switch to Molotov");
}

// The hole the player sees and the hole that lets touches through are one and the
// same on screens of other sizes than the layout's.
class HoleOnScreen : public Tutorial, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  void SetUp() override {
    screen = GetParam();
    Tutorial::SetUp();
  }
};

TEST_P(HoleOnScreen, ATapFivePixelsInsideTheDrawnRimStartsTheBattleAndFiveOutsideDoesNot) {
  const DrawnHole hole = Drawn();
  const float scale = holdout::UIManager::Instance()->scaleRatio;
  EXPECT_NEAR(hole.radius, 90.f * scale, 1e-3f);
  EXPECT_LE(Distance(guide()->HoleCenterPixels(), hole.centre), 0.5f);
  EXPECT_NEAR(guide()->HoleRadiusPixels(), hole.radius, 1e-3f);
  ExpectRingOnTheHole();

  const vec2 inside = hole.centre - vec2{hole.radius - 5.f, 0.f};
  const vec2 outside = hole.centre + vec2{hole.radius + 5.f, 0.f};
  const engine::Rect button = engine::ui::ScreenRect(home()->Btn_StartGame->gameObject());
  ASSERT_TRUE(button.Contains(inside) && button.Contains(outside)) << "both points lie on the start button";

  TapAt(outside);
  EXPECT_FALSE(HudShown()) << "5 px outside the rim";
  TapAt(inside);
  EXPECT_TRUE(HudShown()) << "5 px inside the rim";
}

INSTANTIATE_TEST_SUITE_P(Screens, HoleOnScreen,
                         ::testing::Values(glm::ivec2{640, 1136}, glm::ivec2{1080, 1920}, glm::ivec2{1536, 2048}),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// The item step's ring marks the item button and leaves its count pill, which sits on
// the button's rim, clear all through its pulse, on screens of several sizes.
class ItemStepOnScreen : public Tutorial, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  void SetUp() override {
    screen = GetParam();
    Tutorial::SetUp();
  }
};

TEST_P(ItemStepOnScreen, TheRingMarksTheItemButtonWithoutCrossingItsCount) {
  ASSERT_TRUE(Tap(home()->Btn_StartGame));
  ASSERT_NO_FATAL_FAILURE(HitAZombie());
  ExpectRingOnTheHole();
  ASSERT_TRUE(Tap(hud()->SwitchItem));
  ASSERT_EQ(GuideText(), "Tap on the Grenade in the corner");
  ASSERT_TRUE(hud()->txt_GrenadeNum->gameObject()->activeInHierarchy()) << "the count is shown";
  for (int moment = 0; moment < 8; ++moment) {
    SCOPED_TRACE(moment);
    ExpectRingOnTheHole();
    StepSeconds(0.13);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ItemStepOnScreen,
                         ::testing::Values(glm::ivec2{640, 1136}, glm::ivec2{1080, 1920}, glm::ivec2{1536, 2048}),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// The first-run scripts played by the executable on a fresh data folder; their dumps
// hold what a screenshot cannot show exactly: where each hole is against the widget
// it uncovers, and what went into the save.
class FirstRunEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void Play(const std::string& script) {
    dir_ = holdout::testing::MakeTempDir("first-run-e2e");
    const auto path = holdout::testing::FixturesDir().parent_path() / "e2e" / script;
    // The screenshots draw through Mesa's software driver, whose leaks at exit the
    // sanitizer build cannot attribute; the in-process tutorial tests keep the check.
    const auto run =
        holdout::testing::RunGame({"--headless", "--script", path.string(), "--data-dir", (dir_ / "data").string(),
                                   "--screenshot-dir", (dir_ / "out").string(), "--frames", "216000"},
                                  {{"LSAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  nlohmann::json Dump(const std::string& file) {
    return nlohmann::json::parse(holdout::testing::ReadWholeFile(dir_ / "out" / file));
  }
  // The dumped object whose path ends with `tail`.
  static nlohmann::json Object(const nlohmann::json& dump, std::string_view tail) {
    for (const auto& o : dump["ui"]["objects"])
      if (o["path"].get_ref<const std::string&>().ends_with(tail)) return o;
    ADD_FAILURE() << "no " << tail << " in the dump";
    return {};
  }
  static vec2 RectCentre(const nlohmann::json& o) {
    const auto r = o["screenRect"];
    return {r[0].get<float>() + r[2].get<float>() / 2.f, r[1].get<float>() + r[3].get<float>() / 2.f};
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(FirstRunEndToEnd, EachHoleOpensOverTheWidgetItsStepAsksFor) {
  ASSERT_NO_FATAL_FAILURE(Play("first_run.jsonl"));
  struct Expect {
    const char* dump;
    const char* widget;  // the widget under the hole; none for the steps without a mask
    float radius;
    int guideStep;
  };
  for (const Expect e :
       {Expect{"guide_start.json", "HomeView(Clone)/Btn_StartGame", 90.f, 1}, Expect{"guide_aim.json", nullptr, 0.f, 3},
        Expect{"guide_arrow.json", "box_SwitchCombatItem/SwitchItem", 40.f, 4},
        Expect{"guide_item.json", "box_SwitchCombatItem/img_CombatItem", 60.f, 5}}) {
    SCOPED_TRACE(e.dump);
    const nlohmann::json dump = Dump(e.dump);
    const nlohmann::json& guide = dump["sections"]["guide"];
    EXPECT_EQ(guide["shown"], true);
    EXPECT_EQ(guide["guideStep"], e.guideStep);
    EXPECT_FLOAT_EQ(guide["holeRadius"].get<float>(), e.radius);
    if (e.widget) {
      const vec2 hole{guide["holeCenter"][0].get<float>(), guide["holeCenter"][1].get<float>()};
      EXPECT_LE(Distance(hole, RectCentre(Object(dump, e.widget))), 1.f);
    }
    EXPECT_EQ(dump["sections"]["battle"]["minusedHeart"], 0) << "the tutorial battle costs no heart";
  }
  EXPECT_EQ(Dump("guide_arrow.json")["sections"]["battle"]["firstRunFlags"]["needCombatGuide"], false);
  const nlohmann::json done = Dump("guide_done.json");
  EXPECT_EQ(done["sections"]["guide"]["shown"], false);
  EXPECT_EQ(done["sections"]["save"]["combatItemConfigArray"][2]["count"], 0) << "the tutorial's grenade was thrown";
  const nlohmann::json home = Dump("home_after.json");
  EXPECT_EQ(home["sections"]["guide"]["shown"], false);
  EXPECT_EQ(Object(home, "img_RedPointQuest")["activeInHierarchy"], true) << "the item mission is complete";
}

TEST_F(FirstRunEndToEnd, ChaptersTwoAndThreeOpenTheirItemGuidesOverTheWholeBattleScreen) {
  ASSERT_NO_FATAL_FAILURE(Play("item_guides.jsonl"));
  // Positions in the save's item list.
  constexpr int kMolotov = static_cast<int>(ECombatItemType::Molotov);
  constexpr int kLandmine = static_cast<int>(ECombatItemType::Landmine);
  struct Expect {
    const char* dump;
    int chapter;
    const char* widget;
    float radius;
    int molotovs, landmines;
  };
  for (const Expect e : {Expect{"molotov_arrow.json", 2, "box_SwitchCombatItem/SwitchItem", 40.f, 1, 0},
                         Expect{"molotov_item.json", 2, "box_SwitchCombatItem/img_CombatItem", 60.f, 1, 0},
                         Expect{"landmine_arrow.json", 3, "box_SwitchCombatItem/SwitchItem", 40.f, 0, 1},
                         Expect{"landmine_item.json", 3, "box_SwitchCombatItem/img_CombatItem", 60.f, 0, 1}}) {
    SCOPED_TRACE(e.dump);
    const nlohmann::json dump = Dump(e.dump);
    const nlohmann::json& guide = dump["sections"]["guide"];
    EXPECT_EQ(dump["sections"]["battle"]["chapter"], e.chapter);
    EXPECT_EQ(guide["shown"], true);
    EXPECT_EQ(guide["steps"], 2);
    EXPECT_FLOAT_EQ(guide["holeRadius"].get<float>(), e.radius);
    const vec2 hole{guide["holeCenter"][0].get<float>(), guide["holeCenter"][1].get<float>()};
    EXPECT_LE(Distance(hole, RectCentre(Object(dump, e.widget))), 1.f);
    const nlohmann::json& items = dump["sections"]["save"]["combatItemConfigArray"];
    EXPECT_EQ(items[kMolotov]["count"], e.molotovs);
    EXPECT_EQ(items[kLandmine]["count"], e.landmines);
    // The dump lists objects in draw order: the mask comes after the bars the battle
    // brought to the front.
    std::vector<std::string> order;
    for (const auto& o : dump["ui"]["objects"]) order.push_back(o["path"].get<std::string>());
    const auto at = [&](std::string_view path) { return std::find(order.begin(), order.end(), path) - order.begin(); };
    const auto mask = at("GameGuideView(Clone)/img_mask");
    ASSERT_LT(mask, static_cast<long>(order.size()));
    EXPECT_GT(mask, at("CurrencyView(Clone)/box_Gold/txt_Gold"));
    EXPECT_GT(mask, at("PushLevelView(Clone)/box_Strip/img_Mid/txt_MidLvl"));
  }
  const nlohmann::json again = Dump("again.json");
  EXPECT_EQ(again["sections"]["battle"]["chapter"], 3);
  EXPECT_EQ(again["sections"]["guide"]["shown"], false) << "a guide is taught once";
  EXPECT_EQ(again["sections"]["save"]["combatItemConfigArray"][kLandmine]["count"], 0) << "and its item given once";
}

TEST_F(FirstRunEndToEnd, TheCheckInAndWheelDotsFollowTheClockAndTheSave) {
  ASSERT_NO_FATAL_FAILURE(Play("home_red_dots.jsonl"));
  struct Expect {
    const char* dump;
    bool checkIn, wheel;
  };
  for (const Expect e : {Expect{"dots_unsigned.json", true, true}, Expect{"dots_signed.json", false, true},
                         Expect{"dots_next_day.json", true, true}, Expect{"dots_free_spin.json", true, true},
                         Expect{"dots_spun.json", true, true}}) {
    SCOPED_TRACE(e.dump);
    const nlohmann::json dump = Dump(e.dump);
    EXPECT_EQ(Object(dump, "img_RedPointCheckIn")["imageEnabled"], e.checkIn);
    EXPECT_EQ(Object(dump, "img_RedPointLottery")["imageEnabled"], e.wheel);
  }
  // The spin spent the free one; the extra spin left and the prize's hundred
  // diamonds keep the wheel's dot on.
  const nlohmann::json save = Dump("dots_spun.json")["sections"]["save"];
  EXPECT_EQ(save["freeLotteryCount"], 0);
  EXPECT_EQ(save["videoLotteryCount"], 1);
  EXPECT_GE(save["diamond"].get<int>(), 100);
}

}  // namespace
