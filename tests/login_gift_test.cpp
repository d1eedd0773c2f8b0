// The login-gift box on the real first scene: the countdown from the device clock,
// "Free" with its pulse, opening as a preview or as a claim, each kind of gift and
// the end of the ladder.
#include <gtest/gtest.h>

#include <string>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "meta/TomorrowGiftView.h"
#include "meta_fixture.h"

namespace {

using holdout::ConfigManager;
using holdout::GameDataManager;
using holdout::TomorrowGiftView;
using holdout::testing::Local;

// Fixture that drives the gift box by moving the saved unlock time against the device clock, then
// letting the box's own one-second updates catch up.
class LoginGiftTest : public holdout::testing::MetaScreenTest {
 protected:
  // The launch sets a fixed local time, so the countdowns do not depend on when the tests run.
  void SetUp() override {
    MetaScreenTest::SetUp();
    Launch(Local(2026, 5, 20, 10, 0, 0));
    gift = TomorrowGiftView::Instance();
    ASSERT_NE(gift, nullptr);
  }
  // The next gift unlocks this many seconds from now; the box starts over.
  void UnlocksIn(double seconds) {
    // The unlock time is absolute, so it is worked out from the game's clock. ToShow then restarts
    // the countdown, even one that has already stopped at "Free".
    GameDataManager::gameSave.todayReward_NextTime = world().deviceClock().Now().AddSeconds(seconds);
    gift->ToShow();
  }
  // The gift at `step` of the ladder is free now.
  void FreeAt(int step) {
    // Steps count from 1. The unlock time is put one second in the past, and a second must pass
    // because the text is first written one second after showing.
    GameDataManager::gameSave.todayRewardCount = step;
    UnlocksIn(-1.0);
    Pass(1.0);
    ASSERT_EQ(Countdown(), "Free");
  }
  // The same text field shows the time while the box is closed and the gift's name and amount
  // while it is open.
  std::string Countdown() const { return TextOf(gift->txt_TomorrowGet); }
  bool Open() const { return gift->box_GiftBG->activeSelf(); }
  float BoxScale() const { return gift->box_Gift->transform().localScale.x; }

  TomorrowGiftView* gift = nullptr;
};

// Nothing is set up here: the unlock time is the one a first launch gives itself. After one second
// 299 are left, which is 4 * 60 + 59.
TEST_F(LoginGiftTest, AFirstRunCountsDownFiveMinutesFromTheStart) {
  EXPECT_TRUE(gift->gameObject()->activeInHierarchy());
  EXPECT_EQ(gift->img_Reward->spriteName(), "UI_Image/TomorrowGiftView/bujixiang");
  EXPECT_EQ(Countdown(), "") << "the first text comes one second after showing";
  Pass(1.0);
  EXPECT_EQ(Countdown(), "04:59") << "five minutes from the start, a second later";
}

TEST_F(LoginGiftTest, TheCountdownReachesZeroThenReadsFreeAndPulses) {
  // The extra half second keeps each reading clear of a whole-second edge: 299.5 seconds left
  // shows as 04:59 and 298.5 as 04:58.
  UnlocksIn(300.5);
  Pass(1.0);
  EXPECT_EQ(Countdown(), "04:59");
  EXPECT_FALSE(gift->canGetNow());
  Pass(1.0);
  EXPECT_EQ(Countdown(), "04:58");
  // Jumping the clock leaves 298.5 - 296 = 2.5 seconds. The next three updates then see 1.5, 0.5
  // and -0.5, which read 00:01, 00:00 and "Free"; zero is still shown as a time and cannot be
  // claimed yet.
  SetClock(world().deviceClock().Now().AddSeconds(296.0));
  Pass(1.0);
  EXPECT_EQ(Countdown(), "00:01");
  Pass(1.0);
  EXPECT_EQ(Countdown(), "00:00");
  EXPECT_FLOAT_EQ(BoxScale(), 1.f);
  Pass(1.0);
  EXPECT_EQ(Countdown(), "Free");
  EXPECT_TRUE(gift->canGetNow());
  Pass(0.2);
  EXPECT_GT(BoxScale(), 1.f) << "a free gift pulses";
  Pass(5.0);
  EXPECT_EQ(Countdown(), "Free") << "the countdown stopped";

  // Minutes are not capped at an hour.
  UnlocksIn(3725.5);
  // 3724.5 seconds are left, and 62 * 60 + 4 = 3724.
  Pass(1.0);
  EXPECT_EQ(Countdown(), "62:04");
}

// Opening early goes through the same tap as a claim, so the test checks that the gold, the ladder
// step and the row's claimed flag all stay as they were.
TEST_F(LoginGiftTest, ATapBeforeTheTimePreviewsTheGiftAndPaysNothing) {
  auto& s = GameDataManager::gameSave;
  ASSERT_EQ(s.todayRewardCount, 1);
  UnlocksIn(120.5);
  Pass(1.0);
  ASSERT_EQ(Countdown(), "01:59");
  const int gold = s.gold;
  ASSERT_TRUE(Tap(gift->img_Reward));
  EXPECT_TRUE(Open());
  EXPECT_EQ(TextOf(gift->txt_Des), "Next Reward");
  EXPECT_EQ(Countdown(), "Gold + 500");
  EXPECT_TRUE(Shown(gift->img_Gold));
  EXPECT_FALSE(Shown(gift->img_Reward));
  EXPECT_EQ(s.gold, gold);
  EXPECT_EQ(s.todayRewardCount, 1);
  EXPECT_FALSE(GameDataManager::GetTomorrowGiftConfigByLoginDay(1)->isGet);
  Pass(3.0);
  EXPECT_EQ(Countdown(), "Gold + 500") << "the countdown waits while the gift is open";

  ASSERT_TRUE(Tap(gift->img_Close));
  EXPECT_FALSE(Open());
  EXPECT_TRUE(Shown(gift->img_Reward));
  EXPECT_FALSE(Shown(gift->img_Gold));
  EXPECT_EQ(gift->img_Reward->spriteName(), "UI_Image/TomorrowGiftView/bujixiang");
  // Only the text waits while the box is open; the unlock time keeps coming nearer. 120.5 - 1 - 3
  // - 1 leaves 115.5 seconds, less what the taps take.
  Pass(1.0);
  EXPECT_EQ(Countdown(), "01:55") << "three seconds and the taps later";
}

TEST_F(LoginGiftTest, AClaimOfFiveHundredGoldPaysAndTheNextGiftCountsDownFromFiveMinutes) {
  auto& s = GameDataManager::gameSave;
  // Kept across the claim: its flag is read again afterwards through this same pointer and must
  // have changed.
  const auto first = GameDataManager::GetTomorrowGiftConfigByLoginDay(1);
  ASSERT_EQ(first->RewardId, 310200);
  ASSERT_EQ(first->count, 500);
  FreeAt(1);
  const int gold = s.gold;
  ASSERT_TRUE(Tap(gift->img_Reward));
  EXPECT_TRUE(Open());
  EXPECT_EQ(TextOf(gift->txt_Des), "Congratulations!");
  EXPECT_EQ(Countdown(), "Gold + 500");
  EXPECT_TRUE(Shown(gift->img_Gold));
  EXPECT_FALSE(Shown(gift->img_Diamond));
  EXPECT_EQ(s.gold, gold + 500);
  EXPECT_TRUE(first->isGet);
  EXPECT_EQ(s.todayRewardCount, 2);
  // The five minutes run from the claim. Counted from the old unlock time, already two seconds
  // past, only about 298 would be left.
  EXPECT_NEAR(s.todayReward_NextTime.SecondsSince(world().deviceClock().Now()), 300.0, 1e-6);
  EXPECT_FALSE(gift->canGetNow());
  EXPECT_FLOAT_EQ(BoxScale(), 1.f) << "the pulse stops when the gift opens";

  ASSERT_TRUE(Tap(gift->img_Close));
  Pass(1.0);
  const std::string next = Countdown();
  // The length is checked before the text is cut into minutes and seconds: "04:58" gives 4 * 60 +
  // 58 = 298. The range leaves room for the time the taps take.
  ASSERT_EQ(next.size(), 5u) << next;
  const int left = std::stoi(next.substr(0, 2)) * 60 + std::stoi(next.substr(3, 2));
  EXPECT_TRUE(left <= 300 && left >= 298) << "the next gift counts down from five minutes: " << next;

  // The relaunch loads the save again, so these values come from the file and not from memory.
  Relaunch(Local(2026, 5, 20, 10, 1, 0));
  EXPECT_EQ(GameDataManager::gameSave.todayRewardCount, 2) << "the claim is in the file";
  EXPECT_TRUE(GameDataManager::GetTomorrowGiftConfigByLoginDay(1)->isGet);
}

// One row of the table below: a ladder step and the reward expected there. The name becomes part
// of the test's name.
struct GiftCase {
  const char* name;
  int step;  // in the shipped ladder
  int rewardId;
};

class LoginGiftKinds : public LoginGiftTest, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(LoginGiftKinds, EachKindShowsItsPictureAndTextAndPays) {
  const GiftCase c = GetParam();
  // The row is checked against the case first, so a changed ladder fails here and not in a
  // puzzling way further down.
  auto row = GameDataManager::GetTomorrowGiftConfigByLoginDay(c.step);
  ASSERT_TRUE(row);
  ASSERT_EQ(row->RewardId, c.rewardId);
  auto& s = GameDataManager::gameSave;
  // Looks the item up on each call, so the same helper gives the count before and after the claim.
  auto items = [](holdout::ECombatItemType t) { return GameDataManager::GetCombatItem(t)->count; };
  const int gold = s.gold, diamonds = s.diamond;
  const int grenades = items(holdout::ECombatItemType::Grenade), molotovs = items(holdout::ECombatItemType::Molotov),
            landmines = items(holdout::ECombatItemType::Landmine);
  // The reward may be no gun, so the pointer is tested before its name is used. Ownership has to
  // be read before the claim, which changes it.
  auto gun = ConfigManager::Instance().GetGunConfigByID(c.rewardId);
  const bool gunBefore = gun && GameDataManager::OwnedGun(gun->name);
  FreeAt(c.step);
  ASSERT_TRUE(Tap(gift->img_Reward));
  EXPECT_EQ(TextOf(gift->txt_Des), "Congratulations!");
  const std::string n = std::to_string(row->count);
  const std::string pictures = "UI_Image/TomorrowGiftView/";
  switch (c.rewardId) {
    case 210100:
      EXPECT_EQ(Countdown(), "Grenade + " + n);
      EXPECT_EQ(gift->img_Reward->spriteName(), pictures + "Grenade");
      EXPECT_EQ(items(holdout::ECombatItemType::Grenade), grenades + row->count);
      break;
    case 210200:
      EXPECT_EQ(Countdown(), "Molotov + " + n);
      EXPECT_EQ(gift->img_Reward->spriteName(), pictures + "Molotov");
      EXPECT_EQ(items(holdout::ECombatItemType::Molotov), molotovs + row->count);
      break;
    case 210300:
      // The text spells it "LandMine" but the picture is "Landmine"; the two strings are not
      // interchangeable.
      EXPECT_EQ(Countdown(), "LandMine + " + n);
      EXPECT_EQ(gift->img_Reward->spriteName(), pictures + "Landmine");
      EXPECT_EQ(items(holdout::ECombatItemType::Landmine), landmines + row->count);
      break;
    case 310100:
      EXPECT_EQ(Countdown(), "Diamond + " + n);
      EXPECT_TRUE(Shown(gift->img_Diamond));
      EXPECT_FALSE(Shown(gift->img_Reward));
      EXPECT_EQ(s.diamond, diamonds + row->count);
      break;
    // Any reward not listed above is taken for a gun. The text uses the gun's name, the picture
    // its model name.
    default: {
      ASSERT_NE(gun, nullptr);
      ASSERT_FALSE(gunBefore);
      EXPECT_EQ(Countdown(), gun->name);
      EXPECT_EQ(gift->img_Reward->spriteName(), pictures + gun->modelName);
      EXPECT_TRUE(Shown(gift->img_Reward));
      EXPECT_TRUE(GameDataManager::OwnedGun(gun->name));
    }
  }
  EXPECT_EQ(s.gold, gold) << "no gold gift among these";
  // The diamond case has checked its own gain; every other gift must leave the diamonds alone.
  if (c.rewardId != 310100) {
    EXPECT_EQ(s.diamond, diamonds);
  }
  EXPECT_EQ(s.todayRewardCount, c.step + 1);
}

// GoogleTest builds each test's name from the last argument, so the names must be unique and hold
// no spaces. The gold of step 1 has its own test above.
INSTANTIATE_TEST_SUITE_P(Ladder, LoginGiftKinds,
                         ::testing::Values(GiftCase{"Grenades", 2, 210100}, GiftCase{"Diamonds", 3, 310100},
                                           GiftCase{"Molotovs", 4, 210200}, GiftCase{"Landmines", 6, 210300},
                                           GiftCase{"Gun", 7, 130700}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginGiftTest, ClosingTheLastGiftOfTheLadderHidesTheBoxForGood) {
  // Steps count from 1, so the size of the ladder is also its last step.
  const int last = static_cast<int>(ConfigManager::Instance().tomorrowGiftDic->size());
  FreeAt(last);
  ASSERT_TRUE(Tap(gift->img_Reward));
  EXPECT_EQ(TextOf(gift->txt_Des), "Congratulations!");
  ASSERT_TRUE(Tap(gift->img_Close));
  EXPECT_FALSE(gift->gameObject()->activeInHierarchy());
  gift->ToShow();  // as the return home after a battle does
  EXPECT_FALSE(gift->gameObject()->activeInHierarchy());

  // A new day must not bring the box back either. The view is looked up afresh, as `gift` was
  // filled in for the launch before.
  Relaunch(Local(2026, 5, 21, 10, 0, 0));
  EXPECT_FALSE(TomorrowGiftView::Instance()->gameObject()->activeInHierarchy());
}

}  // namespace
