// The home screen: its four red dots read from the save and the device clock, the
// home music with the screen, and the buttons that have no screen test of their own.
#include <memory>
#include <string>
#include <vector>

#include "engine/time/device_clock.h"
#include "hud_fixture.h"
#include "ui/HomeView.h"
#include "ui/SettingView.h"

namespace {

using holdout::GameDataManager;
using holdout::HomeView;
using holdout::MissionConfig;

class HomeScreen : public holdout::testing::HudWorld {
 protected:
  static HomeView* home() { return HomeView::Instance(); }
  // Reads the image component's own enabled flag, whereas the missions dot is checked with Shown.
  // An unset reference counts as off, so a false result does not prove that the image exists.
  static bool ImageOn(const engine::Ref<engine::ui::Image>& dot) { return dot && dot->enabled(); }
  // Counts over the whole recorded event list, and an empty path matches every path. The totals
  // only make sense against an earlier count when start-up has already played something.
  int MusicEvents(const std::string& kind, const std::string& path = "") const {
    int n = 0;
    for (const auto& e : audio.events)
      if (e.kind == kind && (path.empty() || e.path == path)) ++n;
    return n;
  }
};

std::shared_ptr<MissionConfig> Mission(int progress, int total, bool rewarded) {
  auto m = std::make_shared<MissionConfig>();
  m->currProgress = progress;
  m->totalProgress = total;
  m->isGetReward = rewarded;
  return m;
}

// Complete means progress at or above the total, so 25 of 20 still lights the dot. The last case
// shows that a claimed mission does not end the search: the unclaimed one behind it must be found.
TEST_F(HomeScreen, TheMissionsDotShowsForTheFirstCompleteUnclaimedMission) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<MissionConfig>> missions;
    bool shown;
  };
  const Case cases[] = {
      {"none complete", {Mission(3, 20, false), Mission(0, 1, false)}, false},
      {"complete and claimed", {Mission(20, 20, true)}, false},
      {"complete, unclaimed", {Mission(20, 20, false)}, true},
      {"beyond the target", {Mission(25, 20, false)}, true},
      {"claimed one, then an unclaimed one", {Mission(20, 20, true), Mission(1, 1, false)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDataManager::gameSave.missionArray = c.missions;
    home()->CheckRedPoint_Mission();
    EXPECT_EQ(Shown(home()->img_RedPointQuest), c.shown);
  }
  // Showing the screen recomputes it.
  GameDataManager::gameSave.missionArray = {Mission(5, 5, false)};
  home()->ToShow();
  EXPECT_TRUE(Shown(home()->img_RedPointQuest));
}

TEST_F(HomeScreen, TheWheelDotWantsAFreeSpinOrAnExtraSpinWithAHundredDiamonds) {
  struct Case {
    int free, video, diamonds;
    bool on;
  };
  // The pairs pin the rule from both sides: with one video spin, 99 diamonds are too few and 100
  // are enough; a free spin needs no diamonds; and 500 diamonds light nothing when no spin is
  // left.
  for (const Case c : {Case{0, 1, 99, false}, Case{0, 1, 100, true}, Case{1, 0, 0, true}, Case{0, 0, 500, false}}) {
    SCOPED_TRACE(std::to_string(c.free) + " free, " + std::to_string(c.video) + " video, " +
                 std::to_string(c.diamonds) + " diamonds");
    GameDataManager::gameSave.freeLotteryCount = c.free;
    GameDataManager::gameSave.videoLotteryCount = c.video;
    // The wallet is changed by a difference, so the amount still missing is added: after the first
    // case leaves 99, the second adds 1 to reach 100.
    GameDataManager::AddDiamond(c.diamonds - GameDataManager::Diamond());
    home()->CheckRedPoint_Lottery();
    EXPECT_EQ(ImageOn(home()->img_RedPointLottery), c.on);
  }
}

// The board starts on Monday, so Monday the 5th maps to index 0, Wednesday the 7th to 2, Saturday
// the 10th to 5, and Sunday the 4th wraps to the last index, 6.
TEST_F(HomeScreen, TheCheckInDotReadsTodaysWeekdayOnTheBoardMondayFirst) {
  struct Case {
    int day;  // of January 2026; the 4th is a Sunday
    int index;
  };
  for (const Case c : {Case{5, 0}, Case{7, 2}, Case{10, 5}, Case{4, 6}}) {
    SCOPED_TRACE("January " + std::to_string(c.day));
    world().deviceClock().Set(engine::DateTime::FromCivil(2026, 1, c.day, 10));
    auto& board = GameDataManager::gameSave.SignInArray;
    // Only today's entry differs from the rest, first unsigned and then signed. Reading any other
    // day's entry would therefore give the wrong answer both times.
    board.fill(true);
    board[static_cast<size_t>(c.index)] = false;
    home()->CheckRedPoint_CheckIn();
    EXPECT_TRUE(ImageOn(home()->img_RedPointCheckIn)) << "today unsigned";
    board.fill(false);
    board[static_cast<size_t>(c.index)] = true;
    home()->CheckRedPoint_CheckIn();
    EXPECT_FALSE(ImageOn(home()->img_RedPointCheckIn)) << "today signed, the other days not";
  }
}

TEST_F(HomeScreen, ComingHomeSettlesEveryDotFromTheSave) {
  // Start-up lit the check-in and wheel dots: nothing checked in, a free spin left.
  ASSERT_TRUE(ImageOn(home()->img_RedPointCheckIn));
  ASSERT_TRUE(ImageOn(home()->img_RedPointLottery));
  // The save is changed while the battle is on, so the dots can only match it if the return home
  // reads it again.
  StartPlainChapter(2);
  GameDataManager::gameSave.SignInArray.fill(true);
  GameDataManager::gameSave.freeLotteryCount = 0;
  GameDataManager::gameSave.videoLotteryCount = 0;
  GameDataManager::gameSave.missionArray = {Mission(1, 1, false)};
  gm->BackToHomeView();
  EXPECT_FALSE(ImageOn(home()->img_RedPointCheckIn));
  EXPECT_FALSE(ImageOn(home()->img_RedPointLottery));
  EXPECT_FALSE(ImageOn(home()->img_RedPointArmory));
  EXPECT_TRUE(Shown(home()->img_RedPointQuest));
}

TEST_F(HomeScreen, TheHomeMusicPlaysWithTheScreenAndStopsForTheBattle) {
  const std::string music = holdout::SoundManager::clip_Bgm_HomeView;
  // Taken as a baseline because start-up may have played the track more than once; the return home
  // must then add exactly one.
  const int played = MusicEvents("music", music);
  EXPECT_GE(played, 1) << "from start-up";
  StartPlainChapter(2);
  EXPECT_GE(MusicEvents("stopMusic"), 1);
  gm->BackToHomeView();
  EXPECT_EQ(MusicEvents("music", music), played + 1);
}

TEST_F(HomeScreen, TheSettingsButtonOpensThePanelAndShareAndTestButtonsAreNotShown) {
  // Ends the test if the tap fails, so the panel check below judges only what the button does.
  ASSERT_TRUE(Tap(home()->btn_Setting));
  EXPECT_TRUE(Shown(holdout::SettingView::Instance()));
  EXPECT_FALSE(Shown(home()->Btn_Share));
  EXPECT_FALSE(Shown(home()->Btn_GM));
}

}  // namespace
