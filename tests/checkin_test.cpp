// The daily check-in screen and its second page, the weekly sign-in board, on the
// real first scene: the cycle's pay and marks, the cumulative gun awards and their
// panel, the board's streak and rewards, and the board across calendar weeks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/log.h"
#include "meta/CheckinView.h"
#include "meta/CheckingView2.h"
#include "meta_fixture.h"
#include "platform/IHostApplication.h"
#include "platform/SDKManager.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"

namespace {

using engine::GameObject;
using holdout::CheckingView2;
using holdout::CheckinView;
using holdout::ConfigManager;
using holdout::GameDataManager;
using holdout::testing::Local;

// 2 March 2026 is a Monday.
engine::DateTime Day(int march, int hour = 12) { return Local(2026, 3, march, hour); }

// Drives the daily page and the weekly board by tapping their buttons in a launched game, then
// compares the shared save, GameDataManager::gameSave, with what the widgets show. Start has to
// run before daily or board is used, since it takes both pointers from the running scene;
// OpenScreen then enters through the home screen. Several tests write the save before opening a
// page, so that one tap reaches a late state such as the seventh check-in. After Relaunch or
// Restart the tests read the save or the views afresh instead of using the old pointers.
class CheckInTest : public holdout::testing::MetaScreenTest {
 protected:
  // Launches at the given local time and fetches both pages before either is opened. ASSERT_TRUE
  // ends this helper, not the test that called it.
  void Start(const engine::DateTime& when) {
    Launch(when);
    daily = CheckingView2::Instance();
    board = CheckinView::Instance();
    ASSERT_TRUE(daily && board);
  }
  void OpenScreen() { ASSERT_TRUE(Tap(holdout::HomeView::Instance()->Btn_Checkin)); }
  // The device clock runs past the next midnight and the minute clock resets the day.
  void NextDay() {
    // From noon on 4 March the clock is set to 23:59:30 the same day, and 61 seconds later it
    // reads 00:00:31 on the 5th. Passing more than a full minute lets a once-a-minute check fall
    // after midnight whatever its phase.
    const engine::DateTime now = world().deviceClock().Now();
    SetClock(now.Date().AddDays(1).AddSeconds(-30));
    Pass(61.0);
  }
  // One character per day image in order, so three marked days read "xxx....".
  std::string Marks() const {
    std::string m;
    for (const auto& img : daily->Img_Day) m += Shown(img) ? 'x' : '.';
    return m;
  }
  // Rows 0 to 6 hold the pay of the seven-day cycle. From row 7 on, the same table serves two
  // readers: gun award n uses row n + 6 and streak reward k, counted from 0, uses row k + 7. The
  // pointer leads to the loaded row itself, so a test that writes through it changes what the
  // screens read.
  static std::shared_ptr<holdout::CheckInConfig> Row(size_t i) { return ConfigManager::Instance().checkInArray.at(i); }
  // Counts captured lines equal to the whole text; a line that merely contains it does not count.
  static int Logged(const std::string& line) {
    const auto log = engine::Log::Captured();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }

  CheckingView2* daily = nullptr;
  CheckinView* board = nullptr;
};

TEST_F(CheckInTest, ALaunchOpensTheScreenWhileTodaysCheckInIsDue) {
  Launch(Day(4), /*keepCheckIn=*/true);
  daily = CheckingView2::Instance();
  ASSERT_TRUE(daily->gameObject()->activeInHierarchy()) << "a first start opens it";
  EXPECT_EQ(Marks(), ".......");
  EXPECT_FALSE(daily->View2->activeSelf());
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  ASSERT_TRUE(Tap(daily->img_Close));

  // The same save is started twice more. At 20:00 on the 4th today's check-in is spent; at 08:00
  // on the 5th it is due again, though only 20 hours have passed since the first, because the
  // calendar date decides.
  Restart();
  Launch(Day(4, 20), /*keepCheckIn=*/true);
  EXPECT_FALSE(CheckingView2::Instance()->gameObject()->activeInHierarchy()) << "done for today";
  Restart();
  Launch(Day(5, 8), /*keepCheckIn=*/true);
  EXPECT_TRUE(CheckingView2::Instance()->gameObject()->activeInHierarchy()) << "due again the next day";
  EXPECT_EQ(TextOf(CheckingView2::Instance()->Txt_Day[0]), std::to_string(Row(0)->Reward));
}

TEST_F(CheckInTest, BothPagesOpenOverTheHomeScreenEvenAfterTheMissionsPanelRaisedIt) {
  Start(Day(4));
  GameObject* home = holdout::HomeView::Instance()->gameObject();
  // Two presses of the quest button, each given 0.6 seconds, are what raises the home screen. The
  // assertion after them proves the precondition; without it the order checks below could pass for
  // no reason.
  ASSERT_TRUE(Tap(holdout::HomeView::Instance()->Btn_Quest));
  Pass(0.6);
  ASSERT_TRUE(Tap(holdout::HomeView::Instance()->Btn_Quest));
  Pass(0.6);
  ASSERT_EQ(home, home->parent()->children().back()) << "the missions panel brought the home screen to the front";
  OpenScreen();
  // A later sibling lies over an earlier one, so each page must move behind no one when it opens,
  // even if home was last a moment before.
  EXPECT_GT(daily->gameObject()->GetSiblingIndex(), home->GetSiblingIndex());
  ASSERT_TRUE(Tap(daily->btn_TabWeekly));
  EXPECT_GT(board->gameObject()->GetSiblingIndex(), home->GetSiblingIndex());
  // A tap on the board lands on the board, not on the home screen's buttons beneath.
  const engine::vec2 start = engine::ui::ScreenCenter(holdout::HomeView::Instance()->Btn_StartGame->gameObject());
  // The point is the centre of the start button, which the board has to cover. The hit may be a
  // child deep inside the board, hence the search up through its parents.
  GameObject* hit = engine::ui::EventSystem::Get(world()).Raycast(start);
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(hit->GetComponentInParent<CheckinView>(), nullptr) << hit->path();
}

TEST_F(CheckInTest, TheFirstCheckInPaysDayOneShowsMarkOneAndSignsToday) {
  Start(Day(4));  // a Wednesday
  auto& s = GameDataManager::gameSave;
  ASSERT_EQ(s.CheckInNum, 0);
  OpenScreen();
  ASSERT_TRUE(daily->gameObject()->activeInHierarchy());
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(TextOf(daily->Txt_Day[i]), std::to_string(Row(i)->Reward)) << "day " << i + 1;
  EXPECT_EQ(Marks(), ".......");
  EXPECT_FALSE(daily->View2->activeSelf());

  const int gold = s.gold;
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  // Guards the gold comparison below: if the table paid day one in something else, the test stops
  // here with a clear cause.
  ASSERT_EQ(Row(0)->RewardID, CheckingView2::kGoldId);
  EXPECT_EQ(s.gold, gold + Row(0)->Reward);
  EXPECT_EQ(TextOf(holdout::HintView::Instance()->txt_Des), "Gold + " + std::to_string(Row(0)->Reward));
  EXPECT_EQ(Marks(), "x......");
  EXPECT_EQ(s.CheckInNum, 1);
  EXPECT_FALSE(s.TodayCanCheckIn);
  // The array begins with Monday at index 0, so Wednesday the 4th sets index 2 and leaves Monday
  // and Tuesday unsigned.
  EXPECT_EQ(s.SignInArray, (std::array<bool, 7>{false, false, true, false, false, false, false}));

  // A second check-in the same day only says so; the button is greyed meanwhile.
  EXPECT_FALSE(daily->Btn_Checking->interactable());
  // A greyed button takes no tap, so the handler is called directly to show that it refuses a
  // second payment by itself.
  daily->Btn_CheckIng();
  EXPECT_EQ(Logged("今日已经签到"), 1);
  EXPECT_EQ(s.gold, gold + Row(0)->Reward);
  EXPECT_EQ(s.CheckInNum, 1);

  // Closing the screen puts out the home screen's check-in dot.
  auto* dot = holdout::HomeView::Instance()->img_RedPointCheckIn.get();
  ASSERT_TRUE(dot->enabled()) << "lit as the template saves it";
  ASSERT_TRUE(Tap(daily->img_Close));
  EXPECT_FALSE(dot->enabled());

  Relaunch(Day(4, 18));
  EXPECT_EQ(GameDataManager::gameSave.CheckInNum, 1) << "the check-in is in the file";
  EXPECT_FALSE(GameDataManager::gameSave.TodayCanCheckIn);
  EXPECT_TRUE(GameDataManager::gameSave.SignInArray[2]);
}

TEST_F(CheckInTest, TheSecondCheckInOffersAwardOneAtOnce) {
  Start(Day(4));
  OpenScreen();
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  EXPECT_FALSE(daily->View2->activeSelf()) << "one check-in reaches no award";
  ASSERT_TRUE(Tap(daily->img_Close));
  NextDay();
  OpenScreen();
  auto& s = GameDataManager::gameSave;
  const int diamonds = s.diamond;
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  EXPECT_EQ(s.CheckInNum, 2);
  ASSERT_EQ(Row(1)->RewardID, CheckingView2::kDiamondId);
  EXPECT_EQ(s.diamond, diamonds + Row(1)->Reward);
  EXPECT_EQ(TextOf(holdout::HintView::Instance()->txt_Des), "Diamond + " + std::to_string(Row(1)->Reward));
  ASSERT_TRUE(daily->View2->activeSelf());
  EXPECT_EQ(daily->NowNum, 1);
  // Total is the number of check-ins an award needs. Award 1 needs 2, which this second check-in
  // has just reached, so the panel offers a claim and not a preview.
  ASSERT_EQ(Row(7)->Total, 2);
  EXPECT_EQ(TextOf(daily->Txt_2Tital),
            "Congratulations! You have logged in for 2 days cumulatively.Please claim your special reward!");
  auto gun = ConfigManager::Instance().GetGunConfigByID(Row(7)->RewardID);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(TextOf(daily->Txt_Name), gun->name);
  EXPECT_EQ(daily->Img_Weapen->spriteName(), "UI_Image/ArmoryIcons/" + gun->modelName);
  EXPECT_TRUE(Shown(daily->Btn_2View));

  // With a larger Total the same offer is a preview.
  Row(7)->Total = 3;
  ASSERT_TRUE(Tap(daily->img_CloseView2));
  // CheckInNum is still 2 while the threshold is now 3. Refreshing brings the panel back, but the
  // title changes and the claim button is hidden.
  daily->RefrishUi();
  ASSERT_TRUE(daily->View2->activeSelf());
  EXPECT_EQ(TextOf(daily->Txt_2Tital), "You'll Get This Gun");
  EXPECT_FALSE(Shown(daily->Btn_2View));
}

// A host that takes every video request; the test answers it.
class QuietHost : public holdout::IHostApplication {
 public:
  // Keeps method names only, each closed by a semicolon, so comparing with "showAds;" proves one
  // request and no other call.
  void Call(std::string_view method, std::span<const holdout::HostArg>) override { calls += std::string(method) + ";"; }
  std::string calls;
};

TEST_F(CheckInTest, AnAwardIsClaimedByWatchingAVideoToTheEnd) {
  Start(Day(4));
  // The host's answer arrives as a message to the object named GameController, so the SDKManager
  // that receives adsCallback has to sit on that object.
  world().Find("GameController")->AddComponent<holdout::SDKManager>();
  QuietHost host;
  // The host is a local variable and Install takes its address, so it is uninstalled again before
  // the test relaunches the game.
  holdout::IHostApplication::Install(&host);
  // Plays the host's part: sends the result of the video, then runs one frame before anything is
  // checked.
  auto answer = [this](const char* result) {
    world().SendMessage("GameController", "adsCallback", result);
    Frames(1);
  };
  auto& s = GameDataManager::gameSave;
  // One check-in already counted makes the next tap the second, the threshold of award 1, without
  // a change of day.
  s.CheckInNum = 1;
  s.TodayCanCheckIn = true;
  OpenScreen();
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  ASSERT_TRUE(daily->View2->activeSelf());
  const auto gun = ConfigManager::Instance().GetGunConfigByID(Row(7)->RewardID);
  ASSERT_FALSE(GameDataManager::OwnedGun(gun->name));

  ASSERT_TRUE(Tap(daily->Btn_2View));
  EXPECT_EQ(host.calls, "showAds;");
  answer("AdsFail");
  EXPECT_FALSE(GameDataManager::OwnedGun(gun->name));
  // A true entry means the award can still be claimed; claiming sets it to false. The failed video
  // must leave it true so that the second try below can succeed.
  EXPECT_TRUE(s.CheckingRewards[0]);
  EXPECT_TRUE(daily->View2->activeSelf()) << "a failed video leaves the panel open";

  ASSERT_TRUE(Tap(daily->Btn_2View));
  answer("AdsSucc");
  EXPECT_TRUE(GameDataManager::OwnedGun(gun->name));
  EXPECT_FALSE(s.CheckingRewards[0]);
  EXPECT_FALSE(daily->View2->activeSelf()) << "nothing else reached: the panel goes";
  EXPECT_FALSE(daily->Btn_SuperAwake1->interactable());
  holdout::IHostApplication::Install(nullptr);

  Relaunch(Day(4, 20));
  EXPECT_FALSE(GameDataManager::gameSave.CheckingRewards[0]) << "the claim is in the file";
  EXPECT_TRUE(GameDataManager::OwnedGun(gun->name));
}

TEST_F(CheckInTest, PressingAnAwardBeforeItsThresholdOrAfterItWasTakenPreviews) {
  Start(Day(4));
  auto& s = GameDataManager::gameSave;
  s.CheckInNum = 5;
  // Award 1 is marked as taken, so with five check-ins the offer passes over it and settles on
  // award 2.
  s.CheckingRewards = {false, true, true};
  OpenScreen();
  ASSERT_TRUE(daily->View2->activeSelf()) << "five check-ins reach award 2";
  EXPECT_EQ(daily->NowNum, 2);
  ASSERT_TRUE(Tap(daily->img_CloseView2));
  EXPECT_FALSE(daily->View2->activeSelf());
  EXPECT_FALSE(daily->Btn_SuperAwake1->interactable()) << "award 1 was taken";

  struct Case {
    engine::Ref<engine::ui::Button> button;
    int num;
  };
  // The two ways to a preview: award 3 is not reached at five check-ins and its button still takes
  // a tap, while award 1 is taken and its button is greyed.
  for (const Case& c : {Case{daily->Btn_SuperAwake3, 3}, Case{daily->Btn_SuperAwake1, 1}}) {
    SCOPED_TRACE(c.num);
    daily->Close();
    if (c.button->interactable()) {
      ASSERT_TRUE(Tap(c.button));
    } else {
      daily->Open2View(c.num);  // a taken award's button is greyed; the panel still previews it
    }
    ASSERT_TRUE(daily->View2->activeSelf());
    EXPECT_EQ(daily->NowNum, c.num);
    EXPECT_EQ(TextOf(daily->Txt_2Tital), "You'll Get This Gun");
    EXPECT_FALSE(Shown(daily->Btn_2View));
    // Award numbers start at 1 and their rows at 7, so award 3 reads row 9.
    EXPECT_EQ(TextOf(daily->Txt_Name),
              ConfigManager::Instance().GetGunConfigByID(Row(static_cast<size_t>(c.num + 6))->RewardID)->name);
  }
}

TEST_F(CheckInTest, TheSeventhCheckInMarksTheWholeCycleUntilTheEighthBeginsTheNext) {
  Start(Day(4));
  auto& s = GameDataManager::gameSave;
  s.CheckInNum = 6;
  // With no award left to claim, the gun panel has nothing to offer and does not cover the buttons
  // this test taps next.
  s.CheckingRewards = {false, false, false};
  OpenScreen();
  EXPECT_EQ(Marks(), "xxxxxx.");
  const int diamonds = s.diamond;
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  EXPECT_EQ(s.diamond, diamonds + Row(6)->Reward);
  // Seven is a full cycle, and its remainder by 7 is 0, the same as for a fresh cycle. Whether
  // today's check-in is done tells the two apart: done shows seven marks, due shows none.
  EXPECT_EQ(Marks(), "xxxxxxx");
  ASSERT_TRUE(Tap(daily->img_Close));
  OpenScreen();
  EXPECT_EQ(Marks(), "xxxxxxx") << "for the rest of that day";

  ASSERT_TRUE(Tap(daily->img_Close));
  NextDay();
  OpenScreen();
  // CheckInNum is still 7 here; only the new day has changed, and the marks go out before the
  // eighth check-in is made.
  EXPECT_EQ(Marks(), ".......");
  EXPECT_TRUE(Shown(daily->Btn_SuperAwake1)) << "the award buttons stay up to the eighth check-in";
  const int gold = s.gold;
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  // The eighth check-in has index 7 counted from 0, which wraps round to row 0.
  EXPECT_EQ(s.gold, gold + Row(0)->Reward) << "the eighth pays day one again";
  EXPECT_EQ(Marks(), "x......");
  EXPECT_EQ(s.CheckInNum, 8);
  EXPECT_FALSE(Shown(daily->Btn_SuperAwake1));
  EXPECT_FALSE(Shown(daily->Btn_SuperAwake2));
  EXPECT_FALSE(Shown(daily->Btn_SuperAwake3));
  EXPECT_EQ(daily->Left->rectTransform()->anchoredPosition, engine::vec2(0.f, 0.f)) << "the days move to the centre";
}

TEST_F(CheckInTest, TheTabsSwitchPagesAndClosingTheBoardClosesTheScreen) {
  Start(Day(4));
  OpenScreen();
  ASSERT_TRUE(Tap(daily->btn_TabWeekly));
  EXPECT_FALSE(daily->gameObject()->activeInHierarchy());
  EXPECT_TRUE(board->gameObject()->activeInHierarchy());
  ASSERT_TRUE(Tap(board->btn_TabDaily));
  EXPECT_TRUE(daily->gameObject()->activeInHierarchy());
  EXPECT_FALSE(board->gameObject()->activeInHierarchy());
  ASSERT_TRUE(Tap(daily->btn_TabWeekly));
  // Closing the board does not lead back to the daily page: both pages must be inactive
  // afterwards.
  ASSERT_TRUE(Tap(board->img_Close));
  EXPECT_FALSE(daily->gameObject()->activeInHierarchy());
  EXPECT_FALSE(board->gameObject()->activeInHierarchy());
}

// The looks of the seven streak rewards: c claimable, t taken, - not reached.
std::string Looks(const CheckinView& b) {
  std::string out;
  for (size_t k = 0; k < 7; ++k) {
    // Each reward stacks three images of which exactly one may be enabled. The bools add up as
    // numbers, so 0 or 2 exposes a reward with no look or with two at once.
    const int on = b.BtnGold[k]->enabled() + b.notHaveGold[k]->enabled() + b.GoldHave[k]->enabled();
    EXPECT_EQ(on, 1) << "reward " << k + 1 << " shows exactly one look";
    out += b.BtnGold[k]->enabled() ? 'c' : b.notHaveGold[k]->enabled() ? 't' : '-';
  }
  return out;
}

// One character per weekday from Monday: x for a signed day, g for a missed one, and a dot for
// today or a later day not signed yet. On Thursday with only Tuesday and Wednesday signed this
// gives "gxx....".
std::string Days(const CheckinView& b) {
  std::string out;
  for (size_t i = 0; i < 7; ++i) out += b.sureArry[i]->enabled() ? 'x' : b.grayArry[i]->enabled() ? 'g' : '.';
  return out;
}

TEST_F(CheckInTest, TheBoardCountsTheStreakAndPaysItsRewardsInGold) {
  Start(Day(5));  // Thursday
  auto& s = GameDataManager::gameSave;
  s.SignInArray = {false, true, true, false, false, false, false};  // Tuesday and Wednesday
  OpenScreen();
  ASSERT_TRUE(Tap(daily->btn_TabWeekly));
  EXPECT_EQ(Days(*board), "gxx....");
  EXPECT_EQ(TextOf(board->CheckInDayNum), "已连续签到2天");
  // Today is still open, so the streak is counted from yesterday: Wednesday and Tuesday make 2,
  // and rewards 1 and 2 become claimable.
  EXPECT_EQ(Looks(*board), "cc-----");
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(TextOf(board->TxtGold[k]), std::to_string(Row(k + 7)->Reward));
  EXPECT_TRUE(board->Btn_Aword->interactable());

  const int gold = s.gold;
  // The tap goes to the parent object because BtnGold is only the claimable look. The same target
  // can then be pressed again when the reward is taken or not reached.
  ASSERT_TRUE(Tap(board->BtnGold[1]->gameObject()->parent()));
  EXPECT_EQ(s.gold, gold + Row(8)->Reward) << "streak reward 2 pays row 8";
  EXPECT_EQ(TextOf(holdout::HintView::Instance()->txt_Des), "Gold + " + std::to_string(Row(8)->Reward));
  EXPECT_EQ(Looks(*board), "ct-----");
  ASSERT_TRUE(Tap(board->BtnGold[1]->gameObject()->parent()));
  ASSERT_TRUE(Tap(board->BtnGold[2]->gameObject()->parent()));
  EXPECT_EQ(s.gold, gold + Row(8)->Reward) << "taken and not reached pay nothing";

  // The board's sign-in is today's check-in.
  const int checkIns = s.CheckInNum;
  ASSERT_TRUE(Tap(board->Btn_Aword));
  EXPECT_EQ(s.CheckInNum, checkIns + 1);
  EXPECT_FALSE(s.TodayCanCheckIn);
  // Thursday, index 3, joins Tuesday and Wednesday. The streak grows to 3 and opens reward 3,
  // while reward 2 stays taken, hence "ctc----".
  EXPECT_EQ(Days(*board), "gxxx...");
  EXPECT_EQ(TextOf(board->CheckInDayNum), "已连续签到3天");
  EXPECT_EQ(Looks(*board), "ctc----");
  EXPECT_FALSE(board->Btn_Aword->interactable());
}

TEST_F(CheckInTest, ABrokenStreakStartsOverWithItsRewardsToTakeAgain) {
  Start(Day(4));  // Wednesday; Tuesday was missed
  auto& s = GameDataManager::gameSave;
  s.SignInArray = {true, false, false, false, false, false, false};
  // Reward 1 was taken for Monday's streak. The gap on Tuesday ends that streak, so the check-in
  // on Wednesday has to clear this flag before reward 1 can be claimed once more.
  s.SingInGoldArray = {true, false, false, false, false, false, false};
  OpenScreen();
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  EXPECT_EQ(s.SingInGoldArray, (std::array<bool, 7>{}));
  ASSERT_TRUE(Tap(daily->btn_TabWeekly));
  EXPECT_EQ(TextOf(board->CheckInDayNum), "已连续签到1天");
  EXPECT_EQ(Looks(*board), "c------");
}

// One run over two days: sign on the first, start the game on the second. The flag cleared says
// whether both weekly arrays must come back empty.
struct WeekCase {
  const char* name;
  int signedOn, playedOn;  // days of March 2026
  bool cleared;
};

class BoardWeeks : public CheckInTest, public ::testing::WithParamInterface<WeekCase> {};

// Signed on one day and started again on a later one: the board survives within the week only.
TEST_P(BoardWeeks, TheBoardIsClearedOnlyInALaterWeek) {
  const WeekCase c = GetParam();
  Start(Day(c.signedOn));
  OpenScreen();
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  auto& s = GameDataManager::gameSave;
  // Sets a taken reward by hand and saves it, so that the reward array, like the sign-in array,
  // has something to lose or keep.
  s.SingInGoldArray[0] = true;
  ASSERT_TRUE(GameDataManager::SaveLocalData());
  // A copy, not a reference, because the relaunch replaces the contents of gameSave.
  const auto signedDays = s.SignInArray;

  Relaunch(Day(c.playedOn, 9));
  const auto& again = GameDataManager::gameSave;
  EXPECT_TRUE(again.TodayCanCheckIn) << "a new day";
  if (c.cleared) {
    EXPECT_EQ(again.SignInArray, (std::array<bool, 7>{}));
    EXPECT_EQ(again.SingInGoldArray, (std::array<bool, 7>{}));
  } else {
    EXPECT_EQ(again.SignInArray, signedDays);
    EXPECT_TRUE(again.SingInGoldArray[0]);
  }
}

// Neither the days elapsed nor the weekday alone gives the answer. Sunday 8 to Monday 9 is one day
// yet a new week, Monday 2 to Sunday 8 is six days within one week, and Wednesday 4 to Wednesday
// 11 has equal weekdays a week apart.
INSTANTIATE_TEST_SUITE_P(Days, BoardWeeks,
                         ::testing::Values(WeekCase{"SundayThenMonday", 8, 9, true},
                                           WeekCase{"MondayThenWednesday", 2, 4, false},
                                           WeekCase{"MondayThenSunday", 2, 8, false},
                                           WeekCase{"FridayThenTuesdayAWeekLater", 6, 10, true},
                                           WeekCase{"WednesdayThenWednesdayAWeekLater", 4, 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckInTest, MidnightIntoMondayClearsTheBoardOfARunningGame) {
  Start(Day(8, 23));  // Sunday evening
  OpenScreen();
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  ASSERT_TRUE(GameDataManager::gameSave.SignInArray[6]);
  // Runs from Sunday 23:59:30 into Monday without a restart, so the clearing has to come from the
  // running game's day change and not from loading the save.
  NextDay();
  EXPECT_EQ(GameDataManager::gameSave.SignInArray, (std::array<bool, 7>{}));

  // The screen stayed open all along: its check-in opened again with the new day.
  ASSERT_TRUE(daily->gameObject()->activeInHierarchy());
  EXPECT_TRUE(daily->Btn_Checking->interactable());
  ASSERT_TRUE(Tap(daily->Btn_Checking));
  NextDay();  // Monday into Tuesday keeps Monday
  EXPECT_EQ(GameDataManager::gameSave.SignInArray,
            (std::array<bool, 7>{true, false, false, false, false, false, false}));
}

TEST_F(CheckInTest, OnASundayTheCheckInDotReadsTheSeventhDay) {
  Start(Day(8));
  auto* home = holdout::HomeView::Instance();
  auto& s = GameDataManager::gameSave;
  // The array keeps Sunday at index 6. Here every other day is signed and only Sunday is open, so
  // the dot must light. Reading index 0 instead would find a signed day and leave it out; the
  // second array turns the same mistake round.
  s.SignInArray = {true, true, true, true, true, true, false};
  home->CheckRedPoint_CheckIn();
  EXPECT_TRUE(home->img_RedPointCheckIn->enabled());
  s.SignInArray = {false, false, false, false, false, false, true};
  home->CheckRedPoint_CheckIn();
  EXPECT_FALSE(home->img_RedPointCheckIn->enabled());
}

// Streak takes today's index, Monday being 0. It starts at today if that day is signed, otherwise
// at yesterday, and walks back to the first gap or to Monday.
TEST(CheckinStreak, CountsBackFromTodayWhichMayStillBeOpen) {
  struct Case {
    std::array<bool, 7> days;
    int today, streak;
  };
  // With today at 3, days 0 to 2 signed give 3 and days 0 to 3 give 4, while a gap at day 1 cuts
  // the count to 2. When yesterday is open too, the result is 0. A full week seen from Monday
  // gives 1, since the count does not run back into Sunday, and an index of 7 lies outside the
  // week and gives 0.
  const Case cases[] = {
      {{}, 3, 0},
      {{true, true, true, false, false, false, false}, 3, 3},
      {{true, true, true, true, false, false, false}, 3, 4},
      {{true, false, true, true, false, false, false}, 3, 2},
      {{true, true, false, false, false, false, false}, 3, 0},
      {{false, false, false, false, false, false, true}, 6, 1},
      {{true, true, true, true, true, true, true}, 0, 1},
      {{true, true, true, true, true, true, true}, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckinView::Streak(c.days, c.today), c.streak) << "today " << c.today;
}

}  // namespace
