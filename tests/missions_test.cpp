// The daily-missions panel on the real first scene: the slide in and out, the rows
// from the counters, Go and Claim with the chain and its carry-over, the reward
// track's text, bar and chests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "meta/MissionRender.h"
#include "meta/MissionView.h"
#include "meta_fixture.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus.h"
#include "ui/BattleView.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/ShowRewardView.h"

namespace {

using engine::GameObject;
using holdout::ConfigManager;
using holdout::EMissionType;
using holdout::GameDataManager;
using holdout::MissionConfig;
using holdout::MissionRender;
using holdout::MissionView;
using holdout::testing::Local;

// Fixture for the missions panel, on a game launched at a fixed time. Tests usually write counters
// into the save first and open the panel afterwards, because the rows take their text, bar and
// button from those counters.
class MissionsTest : public holdout::testing::MetaScreenTest {
 protected:
  void SetUp() override {
    MetaScreenTest::SetUp();
    // Mid-afternoon leaves hours until midnight, so the daily reset cannot strike in a test that
    // does not move the clock itself.
    Launch(Local(2026, 3, 4, 15, 0, 0));
    panel = MissionView::Instance();
    ASSERT_NE(panel, nullptr);
  }
  // Slides the panel in through the home screen's quest button and lets it settle.
  void OpenPanel() {
    ASSERT_TRUE(Tap(holdout::HomeView::Instance()->Btn_Quest));
    // Waits out the slide plus a tenth of a second, so that later taps meet the panel in its
    // resting place.
    Pass(MissionView::kSlideSeconds + 0.1);
  }
  // Rows replaced by a claim can still be children of the list until their destruction is carried
  // out. They are left out here, so a kind is not found twice.
  std::vector<MissionRender*> Rows() {
    std::vector<MissionRender*> rows;
    for (GameObject* c : panel->list_Mission->children())
      if (!c->isDestroying())
        if (auto* r = c->GetComponent<MissionRender>()) rows.push_back(r);
    return rows;
  }
  MissionRender* Row(EMissionType type) {
    for (MissionRender* r : Rows())
      if (r->missionType == type) return r;
    // Reports the missing row without ending the test, and the caller receives null; tests that go
    // on to use the row check for that first.
    ADD_FAILURE() << "no row of type " << static_cast<int>(type);
    return nullptr;
  }
  // The kill mission of level 1 with another target, so that the table's own row is untouched.
  static void KillMissionOf(int target) {
    auto own = std::make_shared<MissionConfig>(
        *ConfigManager::Instance().GetMissionArrayByType(EMissionType::_1_KillMonster)[0]);
    own->totalProgress = target;
    // Index 0 of the save's missions is the kill mission. The tests treat the array as ordered by
    // kind, with chapters at 1, combat items at 2 and revives at 3.
    GameDataManager::gameSave.missionArray[0] = own;
  }
  static std::shared_ptr<MissionConfig> KillStep(size_t i) {
    // The bounds-checked at() turns a chain that is too short into a test failure by exception
    // instead of a stray read.
    return ConfigManager::Instance().GetMissionArrayByType(EMissionType::_1_KillMonster).at(i);
  }

  std::string ChestPicture(int k) const {
    auto* img = dynamic_cast<engine::ui::Image*>(panel->giftBtn_List[static_cast<size_t>(k)]->targetGraphic());
    return img ? img->spriteName() : "<none>";
  }

  MissionView* panel = nullptr;
};

TEST_F(MissionsTest, QuestButtonSlidesThePanelInAndTheBackgroundSlidesItOut) {
  GameObject* obj = panel->gameObject();
  EXPECT_FALSE(obj->activeInHierarchy());
  OpenPanel();
  EXPECT_TRUE(obj->activeInHierarchy());
  EXPECT_FALSE(panel->isOutside);
  // The panel rests at the zero offset when it is in, and the slide out moves it to the left from
  // there.
  EXPECT_EQ(obj->rectTransform()->anchoredPosition, engine::vec2(0.f, 0.f));
  EXPECT_EQ(Rows().size(), 5u) << "one row per mission kind";

  // A tap on the shaded background, right of the list, slides it back out; it stays active, out of view.
  const engine::Rect shade = engine::ui::ScreenRect(panel->img_CloseBG->gameObject());
  const engine::vec2 right{shade.x + shade.width - 20.f, shade.y + 100.f};
  // The pointer is queued by hand because Tap aims at an object's centre, and this tap has to fall
  // near the right edge, 20 units in.
  world().input().QueuePointer(engine::PointerAction::Down, right);
  world().input().QueuePointer(engine::PointerAction::Up, right);
  Frames(1);
  // The flag turns as soon as the slide begins, one frame after the tap, while the panel itself is
  // still on its way.
  EXPECT_TRUE(panel->isOutside);
  Pass(MissionView::kSlideSeconds + 0.1);
  EXPECT_TRUE(obj->activeInHierarchy());
  const engine::Rect out = engine::ui::ScreenRect(obj);
  EXPECT_LE(out.x + out.width, 0.f) << "wholly left of the screen";

  // In again, then hidden at once: hiding an out panel must not bring it back.
  OpenPanel();
  // ToHide puts the panel away at once, without the slide, so no time has to pass before the
  // check.
  panel->ToHide();
  EXPECT_FALSE(obj->activeInHierarchy());
  EXPECT_TRUE(panel->isOutside);
  panel->ToHide();
  EXPECT_FALSE(obj->activeInHierarchy());
  EXPECT_TRUE(panel->isOutside);
}

TEST_F(MissionsTest, RowsShowTheirKindCounterAndButton) {
  auto& s = GameDataManager::gameSave;
  s.killMonsterCount = 7;
  s.passChapterCount = 1;  // complete
  // More uses than the target of 1, to show that the row caps the counter: it reads 1/1 with a
  // full bar, not 5/1.
  s.useCombatItemCount = 5;
  OpenPanel();
  struct Case {
    EMissionType type;
    std::string name, progress, label;
    float fill;
  };
  // Read from the table so that the expected name, progress and fill follow the shipped target.
  // The row still says Go as long as that target is above the 7 kills set here.
  const int kills = KillStep(0)->totalProgress;
  const Case cases[] = {
      {EMissionType::_1_KillMonster, "Defeat " + std::to_string(kills) + " zombies ", "7/" + std::to_string(kills),
       "Go", 7.f / static_cast<float>(kills)},
      {EMissionType::_2_PassChapter, "Play 1 time(s)", "1/1", "Claim", 1.f},
      {EMissionType::_3_UseCombatItem, "Use 1 item(s)", "1/1", "Claim", 1.f},
      {EMissionType::_4_Revive, "Revive 1 time(s)", "0/1", "Go", 0.f},
      {EMissionType::_5_SeeVideo, "Watch 1 ad(s)", "0/1", "Go", 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissionRender* r = Row(c.type);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TextOf(r->txt_Name), c.name);
    EXPECT_EQ(TextOf(r->txt_Progress), c.progress);
    EXPECT_EQ(TextOf(r->txt_Des), c.label);
    EXPECT_FLOAT_EQ(r->pb_Mission->value(), c.fill);
    EXPECT_EQ(TextOf(r->txt_Reward), "×" + std::to_string(r->MissionItem->reward));
    EXPECT_EQ(r->img_BGMission->spriteName(), "UI_Image/MissionView/btn1");
  }
  EXPECT_EQ(s.missionArray[2]->currProgress, 1) << "the row writes the capped counter back on the mission";
}

TEST_F(MissionsTest, AClaimBeyondTheTargetCarriesOverToTheNextStep) {
  auto& s = GameDataManager::gameSave;
  // A round target makes the carry-over visible: 130 kills against 100 show as 100/100, and the
  // claim leaves 30 for the next step.
  KillMissionOf(100);
  s.killMonsterCount = 130;
  const int diamonds = s.diamond;
  OpenPanel();
  MissionRender* kill = Row(EMissionType::_1_KillMonster);
  ASSERT_NE(kill, nullptr);
  EXPECT_EQ(TextOf(kill->txt_Progress), "100/100");
  EXPECT_EQ(TextOf(kill->txt_Des), "Claim");
  // Noted before the tap, since claiming replaces this row and its values should not be read
  // afterwards.
  const int reward = kill->RewardNum;

  ASSERT_TRUE(Tap(kill->img_Mission));
  EXPECT_EQ(s.killMonsterCount, 30);
  EXPECT_EQ(s.todayTotalMission, 1);
  EXPECT_EQ(s.diamond, diamonds + reward);
  // Compares the pointers: the save now holds the table's own entry for the next step, not a copy
  // of it.
  EXPECT_EQ(s.missionArray[0], KillStep(1)) << "the chain's next step takes the claimed one's place";
  // One frame lets the list settle on the new row before it is looked up again.
  Frames(1);
  MissionRender* next = Row(EMissionType::_1_KillMonster);
  ASSERT_NE(next, nullptr);
  const int target = KillStep(1)->totalProgress;
  EXPECT_EQ(TextOf(next->txt_Progress), "30/" + std::to_string(target));
  // The carried 30 kills might already complete the next step, so the expected label depends on
  // its target.
  EXPECT_EQ(TextOf(next->txt_Des), target > 30 ? "Go" : "Claim");
  EXPECT_EQ(TextOf(panel->txt_TodayTotal), "Rewards for Daily tasks（1/50）");

  // The claim is in the file with its diamonds.
  holdout::GameSave before = s;
  // Ten minutes later on the same day, so no daily reset hides what was saved. The values are
  // compared with a copy taken beforehand, because s refers to the live save that the relaunch
  // loads again.
  Relaunch(Local(2026, 3, 4, 15, 10, 0));
  EXPECT_EQ(GameDataManager::gameSave.diamond, before.diamond);
  EXPECT_EQ(GameDataManager::gameSave.killMonsterCount, 30);
  // Compared by id: after loading from the file the mission need not be the same object as the
  // table's.
  EXPECT_EQ(GameDataManager::gameSave.missionArray[0]->id, KillStep(1)->id);
  EXPECT_EQ(GameDataManager::gameSave.todayTotalMission, 1);
}

TEST_F(MissionsTest, TheLastStepOfAChainStaysInPlaceClaimed) {
  auto& s = GameDataManager::gameSave;
  const auto chain = ConfigManager::Instance().GetMissionArrayByType(EMissionType::_4_Revive);
  // Jumps straight to the end of the revive chain, where no next step exists to take the place of
  // the claimed one.
  s.missionArray[3] = chain.back();
  // Two more than needed, so the subtraction on claiming can be seen here as well: 2 remain.
  s._reviveCount = chain.back()->totalProgress + 2;
  const int diamonds = s.diamond;
  OpenPanel();
  ASSERT_TRUE(Tap(Row(EMissionType::_4_Revive)->img_Mission));
  EXPECT_EQ(s.missionArray[3], chain.back());
  // The flag is set on the table's own entry, since the save points to it. It is what makes the
  // row read as claimed and refuse another payout.
  EXPECT_TRUE(chain.back()->isGetReward);
  EXPECT_EQ(s._reviveCount, 2);
  EXPECT_EQ(s.diamond, diamonds + chain.back()->reward);
  Frames(1);
  MissionRender* row = Row(EMissionType::_4_Revive);
  EXPECT_EQ(TextOf(row->txt_Des), "已领取");
  EXPECT_EQ(row->img_BGMission->spriteName(), "UI_Image/MissionView/btn2");

  // Taken for the day: another tap pays nothing and leaves the panel in.
  ASSERT_TRUE(Tap(row->img_Mission));
  // The surplus of 2 might complete the step again if its target were that small, but the claimed
  // flag has to win over the counter.
  EXPECT_EQ(s.diamond, diamonds + chain.back()->reward);
  EXPECT_EQ(s.todayTotalMission, 1);
  EXPECT_FALSE(panel->isOutside);
}

TEST_F(MissionsTest, GoClosesThePanelAndStaysHome) {
  auto& s = GameDataManager::gameSave;
  const int diamonds = s.diamond;
  OpenPanel();
  MissionRender* kill = Row(EMissionType::_1_KillMonster);
  ASSERT_EQ(TextOf(kill->txt_Des), "Go");
  // Marks the end of the log before the tap, so the search below sees the lines written by Go and
  // none from the launch.
  const size_t mark = engine::Log::CaptureSize();
  ASSERT_TRUE(Tap(kill->img_Mission));
  EXPECT_FALSE(panel->gameObject()->activeInHierarchy());
  EXPECT_TRUE(panel->isOutside);
  const auto logged = engine::Log::CapturedSince(mark);
  // rfind with position 0 tests whether the line begins with the text, so the chapter details
  // behind it do not matter.
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& l) {
    return l.rfind("加载关卡配置", 0) == 0;
  })) << "the current chapter is loaded again, ready to start";
  EXPECT_TRUE(holdout::HomeView::Instance()->gameObject()->activeInHierarchy()) << "no battle starts";
  EXPECT_FALSE(holdout::BattleView::Instance()->gameObject()->activeInHierarchy());
  EXPECT_EQ(s.diamond, diamonds);
  EXPECT_EQ(s.todayTotalMission, 0);
  OpenPanel();
  EXPECT_FALSE(panel->isOutside) << "the quest button opens it again";
}

TEST_F(MissionsTest, TheTrackShowsTheClaimsOutOfFifty) {
  GameDataManager::gameSave.todayTotalMission = 7;
  OpenPanel();
  EXPECT_EQ(TextOf(panel->txt_TodayTotal), "Rewards for Daily tasks（7/50）");
  // 7 of 50 claims fill the bar to 7 / 50 = 0.14.
  EXPECT_FLOAT_EQ(panel->pb_TodayTotal->value(), 0.14f);
}

struct ChestCase {
  // The chest's index, the day's claims when it is tapped, and the diamonds it must pay. A 0 in
  // the last place sends the test down the preview branch.
  int chest, claims, diamonds;  // diamonds 0: only a preview
};

// Adds the parameter to the missions fixture, so each case starts from a freshly launched game.
class MissionChests : public MissionsTest, public ::testing::WithParamInterface<ChestCase> {};

TEST_P(MissionChests, AChestPaysOnceFromItsThresholdAndPreviewsBefore) {
  const ChestCase c = GetParam();
  auto& s = GameDataManager::gameSave;
  s.todayTotalMission = c.claims;
  const int diamonds = s.diamond;
  OpenPanel();
  auto& chest = panel->giftBtn_List[static_cast<size_t>(c.chest)];
  auto* preview = holdout::ShowRewardView::Instance();
  ASSERT_TRUE(Tap(chest));
  // The texts are checked against the view's own constants, while the amount paid is checked
  // against the literal in the case. A changed constant thus shows up as a mismatch.
  const std::string amount = std::to_string(MissionView::kChestDiamonds[static_cast<size_t>(c.chest)]);
  if (c.diamonds == 0) {
    EXPECT_TRUE(preview->gameObject()->activeInHierarchy());
    EXPECT_EQ(TextOf(preview->txt_Des), "Diamond  X" + amount);
    EXPECT_EQ(preview->img_Reward->spriteName(), "UI_Image/ShopView/zuanshi2");
    // A preview must leave both the balance and the claimed flag alone, so the chest can still be
    // opened later.
    EXPECT_EQ(s.diamond, diamonds);
    EXPECT_FALSE(s.totalMissionRewardArray[static_cast<size_t>(c.chest)]);
    ASSERT_TRUE(Tap(preview->img_Close));
    EXPECT_FALSE(preview->gameObject()->activeInHierarchy());
    return;
  }
  EXPECT_FALSE(preview->gameObject()->activeInHierarchy());
  EXPECT_EQ(s.diamond, diamonds + c.diamonds);
  EXPECT_TRUE(s.totalMissionRewardArray[static_cast<size_t>(c.chest)]);
  EXPECT_EQ(TextOf(holdout::HintView::Instance()->txt_Des), "Diamond + " + amount);
  // Three signs of a claimed chest are checked together: the flag in the save, a button that no
  // longer reacts, and the open picture.
  EXPECT_FALSE(chest->interactable());
  EXPECT_EQ(ChestPicture(c.chest), "UI_Image/Common/chest_diamond_open");
  // Tap answers whether the object is active on screen, not whether it reacts, so it still returns
  // true on the disabled button. The unchanged balance is the real check.
  ASSERT_TRUE(Tap(chest));
  EXPECT_EQ(s.diamond, diamonds + c.diamonds) << "a second tap does nothing";
  EXPECT_FALSE(preview->gameObject()->activeInHierarchy());

  // The claimed chest rests at its own size while the others go on pulsing.
  Pass(0.2);
  EXPECT_EQ(chest->gameObject()->transform().localScale, engine::vec3(1.f));
  // Any unclaimed chest will do for comparison: chest 1 when chest 0 was opened, otherwise chest
  // 0.
  const size_t other = c.chest == 0 ? 1 : 0;
  EXPECT_GT(panel->giftBtn_List[other]->gameObject()->transform().localScale.x, 1.f);
}

// One claim below each threshold and exactly on it: the chests open at 12, 25 and 50 claims and
// pay 200, 500 and 1000 diamonds.
INSTANTIATE_TEST_SUITE_P(Thresholds, MissionChests,
                         ::testing::Values(ChestCase{0, 11, 0}, ChestCase{0, 12, 200}, ChestCase{1, 24, 0},
                                           ChestCase{1, 25, 500}, ChestCase{2, 49, 0}, ChestCase{2, 50, 1000}),
                         [](const auto& info) {
                           // Builds a distinct name from letters and digits alone, as gtest
                           // requires, such as Chest1At25.
                           return "Chest" + std::to_string(info.param.chest) + "At" + std::to_string(info.param.claims);
                         });

TEST_F(MissionsTest, ANewDayInTheSameSessionBringsUnclaimedMissionsAndChests) {
  auto& s = GameDataManager::gameSave;
  // The first run took today's missions straight from the table.
  ASSERT_EQ(s.missionArray[1], ConfigManager::Instance().GetMissionArrayByType(EMissionType::_2_PassChapter)[0]);
  // One finished chapter mission to claim, and 12 claims already made, which is enough for the
  // first chest.
  s.passChapterCount = 1;
  s.todayTotalMission = 12;
  OpenPanel();
  // Claiming marks the table's own entry as taken, because the save points into the table on a
  // first run. The new day must clear that mark, or the same mission would come back already
  // claimed.
  ASSERT_TRUE(Tap(Row(EMissionType::_2_PassChapter)->img_Mission));
  ASSERT_TRUE(Tap(panel->giftBtn_List[0]));
  ASSERT_TRUE(s.totalMissionRewardArray[0]);
  ASSERT_TRUE(Tap(holdout::HomeView::Instance()->Btn_Quest));

  // Past midnight the minute clock resets the day; the same table row is today's mission again.
  SetClock(Local(2026, 3, 4, 23, 59, 30));
  // From 23:59:30 this runs to 00:00:31. More than a full minute passes, so a clock that ticks
  // once a minute is sure to tick after midnight.
  Pass(61.0);
  ASSERT_EQ(s.todayTotalMission, 0);
  // Set after the reset and not before it, as the day's counters start over at midnight.
  s.passChapterCount = 1;
  OpenPanel();
  MissionRender* pass = Row(EMissionType::_2_PassChapter);
  EXPECT_FALSE(pass->MissionItem->isGetReward);
  EXPECT_EQ(TextOf(pass->txt_Des), "Claim");
  EXPECT_TRUE(panel->giftBtn_List[0]->interactable());
  EXPECT_EQ(ChestPicture(0), "UI_Image/Common/chest_diamond");
  Pass(0.3);
  EXPECT_GT(panel->giftBtn_List[0]->gameObject()->transform().localScale.x, 1.f) << "the chest pulses again";
}

// A player on keys sees each row's reward beside the frame round its focused Go: the
// frame leaves the reward's text and its diamond clear, at the narrowest screen and a
// large one.
class MissionFocus : public MissionsTest, public ::testing::WithParamInterface<glm::ivec2> {
 protected:
  // Keeps the base fixture's options and changes the screen size alone, which must be settled
  // before the world is made.
  engine::WorldOptions Options() override {
    auto o = MissionsTest::Options();
    o.screenSize = GetParam();
    return o;
  }
};

TEST_P(MissionFocus, TheFrameRoundAGoButtonLeavesTheRowsRewardClear) {
  OpenPanel();
  engine::ui::FocusNavigator& nav = engine::ui::EventSystem::Get(world()).navigator();
  // Turns canvas units into screen pixels. The text's preferred width is in canvas units, while
  // the rectangles compared with it are in pixels.
  const float scale = engine::ui::Canvas::Main()->scaleRatio();
  // Collects the rows that received the focus. A set, so that coming back to the same row does not
  // count twice.
  std::set<MissionRender*> seen;
  for (int press = 0; press < 5; ++press) {
    // Press and release are queued for the same frame, so one round moves the focus by one step
    // without the key being held.
    world().input().QueueAction(engine::Action::FocusDown, true, engine::InputDevice::Keyboard);
    world().input().QueueAction(engine::Action::FocusDown, false, engine::InputDevice::Keyboard);
    Frames(1);
    GameObject* focused = nav.focused();
    ASSERT_NE(focused, nullptr);
    // The focused object is the button itself; its row component sits on the parent, which is
    // looked up with care for an object without one.
    MissionRender* row = focused->parent() ? focused->parent()->GetComponent<MissionRender>() : nullptr;
    ASSERT_NE(row, nullptr) << focused->name() << " is not a row's button";
    seen.insert(row);
    GameObject* frame =
        engine::ui::Canvas::Main()->gameObject()->FindInDescendants(engine::ui::FocusNavigator::kFrameName, false);
    ASSERT_NE(frame, nullptr) << "no frame shown on keys";
    const engine::Rect f = engine::ui::ScreenRect(frame);
    // The reward's glyphs, centred in its rectangle.
    const engine::vec2 c = engine::ui::ScreenCenter(row->txt_Reward->gameObject());
    // Half the width of the drawn text, not of its rectangle, which may be wider than the glyphs.
    // A preferred width of 40 at scale 1.5 covers 60 pixels and reaches 30 to each side of the
    // centre.
    const float half = row->txt_Reward->PreferredSize().x * scale / 2.f;
    SCOPED_TRACE(TextOf(row->txt_Reward));
    // The reward stands to the left of the button, so its right end must stay short of the frame's
    // left edge.
    EXPECT_LT(c.x + half, f.x) << "the frame covers the reward";
    const engine::Rect diamond = engine::ui::ScreenRect(row->img_DiamondReward->gameObject());
    EXPECT_LT(diamond.x + diamond.width, f.x) << "the frame covers the diamond";
  }
  EXPECT_EQ(seen.size(), 5u) << "the keys went down every row";
}

// The sizes become part of the test names, as in 640x1136.
INSTANTIATE_TEST_SUITE_P(Screens, MissionFocus, ::testing::Values(glm::ivec2{640, 1136}, glm::ivec2{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
