// The lucky wheel on the started game: the weighted draw, where the board stops,
// the spin buttons and what they spend, the prize panel's icons and payouts, and
// that a spin under way pays once whatever is tapped meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/random.h"
#include "meta/LotteryRewardView.h"
#include "meta/LotteryView.h"
#include "started_game.h"
#include "ui/HomeView.h"
#include "ui/LoadingView.h"

namespace {

using holdout::ConfigManager;
using holdout::GameDataManager;
using holdout::LotteryConfig;
using holdout::LotteryRewardView;
using holdout::LotteryView;

using Rows = std::vector<std::shared_ptr<LotteryConfig>>;

// Builds one prize row by hand, so a test can fix the table without the shipped one. The name is
// expected to carry its own leading space, because the slot label joins figure and name directly:
// 999 and " Gold" give "999 Gold".
std::shared_ptr<LotteryConfig> Row(int item, int quantity, const char* name, int weight) {
  auto r = std::make_shared<LotteryConfig>();
  r->rewardItemID = item;
  r->quantity = quantity;
  r->name = name;
  // A relative weight, not a percentage: the chance of a slot is its weight against the sum over
  // the table.
  r->probability = weight;
  return r;
}

// "X500": the panel's amount text. Appended rather than "X" + ..., which GCC 12 mis-warns on.
std::string Amount(int n) {
  std::string s = "X";
  s += std::to_string(n);
  return s;
}

// Eight gold slots of 100, 200, ... 800 gold, so the amount paid names the slot;
// only `slot` can be drawn.
Rows OnlySlot(int slot) {
  Rows rows;
  // Seven weights are 0 and one is 1, so the running sum first reaches a draw of 1 at the wanted
  // slot. For slot 6 the sums are 0 up to slot 5 and 1 from slot 6 on, and the prize there is 100
  // * (6 + 1) = 700 gold.
  for (int k = 0; k < 8; ++k) rows.push_back(Row(310200, 100 * (k + 1), " Gold", k == slot ? 1 : 0));
  return rows;
}

// Fixture for the tests that need the running game. A typical test swaps in a table with UseTable,
// opens the wheel from the home screen, taps a spin button, lets game time pass and then compares
// the save, the panel and the board's rotation.
class Wheel : public holdout::testing::StartedGame {
 protected:
  void SetUp() override {
    StartedGame::SetUp();
    wheel = LotteryView::Instance();
    panel = LotteryRewardView::Instance();
    // A fatal failure here keeps gtest from running the test body, so the tests can use both
    // pointers without checking them again.
    ASSERT_TRUE(wheel && panel) << "both are made at start-up";
  }
  // The wheel on a table of the test's own, its board filled from it.
  void UseTable(Rows rows) {
    // The table has to be replaced before InstanceInit runs, since that call fills the slots from
    // it. The table belongs to the ConfigManager singleton, so the draw and the payout work from
    // the same rows as the labels.
    ConfigManager::Instance().lotteryArray = std::move(rows);
    wheel->InstanceInit();
  }
  // Goes through the real home button rather than calling the view. Tests that change the spin
  // counts beforehand rely on opening to bring the buttons in line with them.
  void Open() {
    Tap(Ui("HomeView/Btn_Lottery"));
    ASSERT_TRUE(wheel->gameObject()->activeInHierarchy());
  }
  // The raw z angle in degrees, whole turns included: after a spin it reads for instance 5290, not
  // 250. Take it modulo 360 to get the place on the dial.
  float BoardAngle() const { return wheel->img_Board->gameObject()->transform().localEulerAngles.z; }
  // The slot whose centre lies in the pointer's direction from the hub, as drawn.
  int SlotUnderPointer() {
    auto* board = wheel->img_Board->gameObject();
    // Marked dirty before the centres are read, because the measurements below must follow the
    // board's present rotation and not an earlier layout.
    board->AddRectTransform().MarkDirty();
    const engine::vec2 hub = engine::ui::ScreenCenter(board);
    // Unit vector from the hub to the knob; the knob's drawn position defines where the pointer
    // points, so no angle is written into the test.
    const engine::vec2 up = glm::normalize(engine::ui::ScreenCenter(wheel->img_knob->gameObject()) - hub);
    int nearest = -1;
    // The dot product of two unit vectors lies between -1 and 1, so starting at -2 lets slot 0
    // become the first candidate whatever its direction.
    float best = -2.f;
    for (int s = 0; s < 8; ++s) {
      // The cosine of the angle between slot and pointer: 1 when they are in line, smaller the
      // further apart they are. The largest value therefore marks the nearest slot, independent of
      // how far the centres lie from the hub.
      const float c = glm::dot(glm::normalize(engine::ui::ScreenCenter(wheel->slots[s].get()) - hub), up);
      if (c > best) best = c, nearest = s;
    }
    return nearest;
  }
  // Slot children are found by position: 0 carries the label's Text and 1, in the next helper, the
  // icon's Image. Reordering a slot's children means changing these indices too.
  std::string SlotText(int k) { return wheel->slots[k]->GetChild(0)->GetComponent<engine::ui::Text>()->text(); }
  std::string SlotIcon(int k) { return wheel->slots[k]->GetChild(1)->GetComponent<engine::ui::Image>()->spriteName(); }

  // A reference to the live save, not a copy: writing to it changes what the game sees at its next
  // read, and reading it shows what the game has just paid or spent.
  holdout::GameSave& save = GameDataManager::gameSave;
  // Both pointers are borrowed from the running scene and set in SetUp. They stop being usable
  // once a test tears the scene down.
  LotteryView* wheel = nullptr;
  LotteryRewardView* panel = nullptr;
};

// The draw is checked without a started game, since SlotForDraw depends on nothing but the rows
// and the number. It picks the first slot whose running sum of weights is at least the draw.
TEST(WheelDraw, EachDrawLandsOnTheSlotWhoseWeightsReachIt) {
  // The running sums are 10, 30, 60 and 100, and stay at 100 over the four rows of weight 0. Draw
  // 11 is past 10 but within 30, so it lands on slot 1.
  const Rows rows = {Row(310200, 1, "", 10), Row(310200, 1, "", 20), Row(310200, 1, "", 30), Row(310200, 1, "", 40),
                     Row(310200, 1, "", 0),  Row(310200, 1, "", 0),  Row(310200, 1, "", 0),  Row(310200, 1, "", 0)};
  // Both ends of each slot's range, where an off-by-one in the comparison would show: 10 still
  // belongs to slot 0, 11 already to slot 1.
  const struct { int draw, slot; } cases[] = {{1, 0}, {10, 0}, {11, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {100, 3}};
  for (const auto& c : cases) EXPECT_EQ(LotteryView::SlotForDraw(rows, c.draw), c.slot) << "draw " << c.draw;
  // Walks the full range of draws, 1 to the weight sum of 100, to show that it has no gaps and
  // that a slot of weight 0 is not reached.
  for (int r = 1; r <= 100; ++r) {
    const std::optional<int> slot = LotteryView::SlotForDraw(rows, r);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(slot.has_value());
    EXPECT_GT(rows[*slot]->probability, 0) << "draw " << r << " reached a slot of weight 0";
  }
  // Weights the eight rows do not reach (a ninth row's, say) give no slot rather than a wrong one.
  EXPECT_EQ(LotteryView::SlotForDraw(rows, 101), std::nullopt);
}

// Labels below 1000 print the plain number; from 1000 on the figure goes through GetGoldText. The
// pair 999 and 1000 pins the switch to its exact place.
TEST(WheelText, SlotLabelsShortenFiguresFromAThousand) {
  const struct {
    int quantity;
    const char* name;
    std::string text;
  } cases[] = {{1500, " Gold", holdout::Util::GetGoldText(1500.f) + " Gold"},
               {999, " Gold", "999 Gold"},
               {1000, " Gold", holdout::Util::GetGoldText(1000.f) + " Gold"},
               {2, " Grenade", "2 Grenade"}};
  for (const auto& c : cases) EXPECT_EQ(LotteryView::SlotText(*Row(310200, c.quantity, c.name, 1)), c.text);
  // The expectations above are built with GetGoldText itself, so they would follow a change in it.
  // This literal fixes the short form independently.
  EXPECT_EQ(holdout::Util::GetGoldText(1500.f), "1.5k") << "the short form the 1500 label shows";
}

// Diamonds change picture above 200 and above 500, gold above 2000 and above 10000, and the upper
// bound still belongs to the smaller picture. The combat items have one picture each, and an
// unknown item has none.
TEST(WheelIcons, IconsGoByPrizeAndAmount) {
  const struct {
    int item, quantity;
    const char* icon;  // under res/LotteryView/ and UI_Image/LotteryView/
  } cases[] = {{210100, 2, "Grenade.png"},
               {210200, 2, "Molotov.png"},
               {210300, 2, "Landmine.png"},
               {210400, 1, "Barrier.png"},
               {310100, 200, "zuanshi.png"},
               {310100, 201, "zuanshiduo.png"},
               {310100, 500, "zuanshiduo.png"},
               {310100, 501, "zuanshizuiduo.png"},
               {310200, 2000, "jinbi.png"},
               {310200, 2001, "jingbiduo.png"},
               {310200, 10000, "jingbiduo.png"},
               {310200, 10001, "jingbizuiduo.png"},
               {999999, 1, ""}};
  // The slot on the board and the prize panel must agree on the file name and differ just in the
  // folder. An empty name stands for no icon and must come back empty, without the folder in
  // front.
  for (const auto& c : cases) {
    const std::string icon = c.icon;
    EXPECT_EQ(LotteryView::SlotIcon(c.item, c.quantity), icon.empty() ? "" : "res/LotteryView/" + icon)
        << c.item << " x" << c.quantity;
    EXPECT_EQ(LotteryRewardView::RewardIcon(c.item, c.quantity), icon.empty() ? "" : "UI_Image/LotteryView/" + icon)
        << c.item << " x" << c.quantity;
  }
}

TEST_F(Wheel, TheBoardShowsTheTableAndTheShippedTableHasNoBarrier) {
  // 210400 is the item that maps to Barrier.png. The panel's payout cases cover 210100, 210200 and
  // 210300 but not this one, so the shipped table must not offer it.
  for (const auto& row : ConfigManager::Instance().lotteryArray) EXPECT_NE(row->rewardItemID, 210400);
  // Fatal, since the loop indexes rows 0 to 7.
  ASSERT_EQ(ConfigManager::Instance().lotteryArray.size(), 8u);
  // First the shipped table, as filled at start-up: each slot is compared with the static label
  // and icon functions, so the test survives a change of prizes.
  for (int k = 0; k < 8; ++k) {
    const LotteryConfig& row = *ConfigManager::Instance().lotteryArray[k];
    EXPECT_EQ(SlotText(k), LotteryView::SlotText(row));
    EXPECT_EQ(SlotIcon(k), LotteryView::SlotIcon(row.rewardItemID, row.quantity));
  }
  // Then a fixed table, with literal expectations next to the thresholds: 1500 shortens to 1.5k,
  // 999 stays plain, 10001 gold is just past 10000 and 600 diamonds are past 500.
  UseTable({Row(310200, 1500, " Gold", 1), Row(310200, 999, " Gold", 1), Row(310200, 10001, " Gold", 1),
            Row(310100, 20, " Diamond", 1), Row(210100, 2, " Grenade", 1), Row(210200, 2, " Molotov", 1),
            Row(210300, 2, " LandMine", 1), Row(310100, 600, " Diamond", 1)});
  EXPECT_EQ(SlotText(0), "1.5k Gold");
  EXPECT_EQ(SlotText(1), "999 Gold");
  EXPECT_EQ(SlotIcon(2), "res/LotteryView/jingbizuiduo.png");
  EXPECT_EQ(SlotIcon(7), "res/LotteryView/zuanshizuiduo.png");
}

TEST_F(Wheel, TheHomeButtonOpensTheWheelInFrontAndTheCloseButtonHidesIt) {
  EXPECT_FALSE(Shown(wheel)) << "created hidden";
  EXPECT_FALSE(Shown(panel));
  Open();
  // Being active is not enough: the wheel must also be drawn over the home screen while staying
  // below the wallet.
  EXPECT_TRUE(InFrontBelowWallet(wheel->gameObject()));
  EXPECT_EQ(wheel->txt_FreeLotteryCount->text(), "剩余免费次数：1") << "a first day has one free spin";
  Tap(wheel->img_Close);
  EXPECT_FALSE(Shown(wheel));
}

// The buttons follow a fixed preference: free spins first, then extra spins, then diamonds. The
// first two share one button, whose label, icon and text position change, while the diamond button
// takes its place when both counts are 0.
TEST_F(Wheel, SpinButtonsFollowTheSpinsLeft) {
  Open();
  auto* label = wheel->txt_FreeRaffle->gameObject()->rectTransform();
  // Remembered from the untouched free state, so the last part can show that the original wording
  // returns after the extra-spin wording replaced it.
  const std::string freeLabel = wheel->txt_FreeRaffle->text();
  EXPECT_EQ(label->anchoredPosition, engine::vec2(68, 28));
  EXPECT_FALSE(Shown(wheel->img_VideoIcon));
  EXPECT_TRUE(Shown(wheel->img_FreeRaffle));
  EXPECT_FALSE(Shown(wheel->img_DiamondRaffle));

  save.freeLotteryCount = 0;
  save.videoLotteryCount = 1;
  // The counts were changed behind the view's back; ToShow reads them again and redraws the
  // buttons.
  wheel->ToShow();
  // The label sits 36 units further right, from x 68 to 104, while the video icon is showing.
  EXPECT_EQ(label->anchoredPosition, engine::vec2(104, 28));
  EXPECT_TRUE(Shown(wheel->img_VideoIcon));
  EXPECT_EQ(wheel->txt_FreeRaffle->text(), "额外抽奖");
  EXPECT_EQ(wheel->txt_FreeLotteryCount->text(), "剩余额外次数：1");
  EXPECT_TRUE(Shown(wheel->img_FreeRaffle));
  EXPECT_FALSE(Shown(wheel->img_DiamondRaffle));

  save.videoLotteryCount = 0;
  wheel->ToShow();
  // With both kinds used up the counter line goes back to the free wording, now with 0.
  EXPECT_EQ(wheel->txt_FreeLotteryCount->text(), "剩余免费次数：0");
  EXPECT_FALSE(Shown(wheel->img_FreeRaffle));
  EXPECT_TRUE(Shown(wheel->img_DiamondRaffle));

  // The next day's spins while the wheel lives on: the free look comes back whole.
  save.freeLotteryCount = 1;
  save.videoLotteryCount = 1;
  wheel->ToShow();
  EXPECT_EQ(label->anchoredPosition, engine::vec2(68, 28));
  EXPECT_FALSE(Shown(wheel->img_VideoIcon));
  EXPECT_EQ(wheel->txt_FreeRaffle->text(), freeLabel);
  EXPECT_TRUE(Shown(wheel->img_FreeRaffle));
  EXPECT_FALSE(Shown(wheel->img_DiamondRaffle));
}

// The free spin is a video watched to its end: only then is the spin spent and the
// board turned; meanwhile the overlay keeps the wheel from being closed or tapped again.
TEST_F(Wheel, TheFreeSpinTurnsTheBoardOnceTheVideoIsWatched) {
  UseTable(OnlySlot(6));
  Open();
  // Sets the answer for the coming video and so has to stand before the tap that starts it.
  NextVideoAnswer("AdsSucc");
  Tap(wheel->img_FreeRaffle);
  EXPECT_FALSE(wheel->isRunning) << "no spin before the video";
  EXPECT_EQ(save.freeLotteryCount, 1);
  EXPECT_TRUE(Shown(holdout::LoadingView::Instance()));
  // Both taps land while the video overlay is up, and neither may get through to the wheel below
  // it.
  Tap(wheel->img_Close);
  Tap(wheel->img_FreeRaffle);
  EXPECT_TRUE(Shown(wheel)) << "the video covers the close button";
  // Long enough for the video to end and deliver its answer, yet well short of the 4 second spin,
  // so the board is still turning at the checks below.
  StepSeconds(3.3);
  EXPECT_FALSE(Shown(holdout::LoadingView::Instance()));
  ASSERT_TRUE(wheel->isRunning) << "the watched video spins the board";
  EXPECT_EQ(save.freeLotteryCount, 0);
  // The spent spin must be in the file while the board is still turning, before the prize is paid.
  EXPECT_EQ(SaveOnDisk()["freeLotteryCount"], 0);
  // A first day also has one extra spin, so with the free one gone the view moves straight on to
  // the extra wording.
  EXPECT_EQ(wheel->txt_FreeLotteryCount->text(), "剩余额外次数：1");
  EXPECT_EQ(wheel->txt_FreeRaffle->text(), "额外抽奖");
  // A spin lasts 4 seconds; the extra tenth leaves room for the final frame and the payout.
  StepSeconds(4.1);
  ASSERT_TRUE(Shown(panel));
  // Slot 6 pays 100 * 7 gold on a save that began with none.
  EXPECT_EQ(save.gold, 700);
  EXPECT_EQ(SaveOnDisk()["gold"], 700);
  EXPECT_EQ(SlotUnderPointer(), 6);
}

TEST_F(Wheel, AVideoNotWatchedSpendsNothing) {
  Open();
  // Both answers run on the same open wheel, so the second pass also shows that a failed video
  // leaves the button working.
  for (const char* answer : {"AdsFail", "AdsSkip"}) {
    NextVideoAnswer(answer);
    Tap(wheel->img_FreeRaffle);
    StepSeconds(3.5);
    EXPECT_FALSE(Shown(holdout::LoadingView::Instance())) << answer;
    EXPECT_FALSE(wheel->isRunning) << answer;
    EXPECT_EQ(save.freeLotteryCount, 1) << answer;
    EXPECT_EQ(wheel->txt_FreeLotteryCount->text(), "剩余免费次数：1");
  }
}

TEST_F(Wheel, ADiamondSpinNeedsAHundredDiamonds) {
  UseTable(OnlySlot(3));
  // Both counts must be 0 before opening, otherwise the diamond button stays hidden and cannot be
  // tapped.
  save.freeLotteryCount = save.videoLotteryCount = 0;
  Open();
  save.diamond = 99;
  Tap(wheel->img_DiamondRaffle);
  EXPECT_EQ(save.diamond, 99);
  EXPECT_FALSE(wheel->isRunning) << "99 diamonds spin nothing";

  // Exactly the price: 100 is enough and leaves 0, where 99 above was refused without a deduction.
  save.diamond = 100;
  Tap(wheel->img_DiamondRaffle);
  EXPECT_EQ(save.diamond, 0);
  EXPECT_TRUE(wheel->isRunning);
  EXPECT_EQ(GameDataManager::Gold(), 0) << "paid when the board stops, not before";
}

TEST_F(Wheel, TheExtraSpinIsSpentAndSaved) {
  UseTable(OnlySlot(0));
  save.freeLotteryCount = 0;
  save.videoLotteryCount = 1;
  Open();
  Tap(wheel->img_FreeRaffle);
  // Unlike the free spin this one runs right after the tap, with no video answer prepared and no
  // waiting time.
  EXPECT_TRUE(wheel->isRunning);
  EXPECT_EQ(save.videoLotteryCount, 0);
  EXPECT_EQ(SaveOnDisk()["videoLotteryCount"], 0);
}

// Slot 2's target is 14 turns and 225..270 degrees; the board starts each spin from
// its place on the dial and ends with slot 2 under the pointer.
TEST_F(Wheel, SlotTwoStopsBetween225And270AfterFourteenTurns) {
  UseTable(OnlySlot(2));
  save.freeLotteryCount = save.videoLotteryCount = 0;
  // The stopping angle varies within the slot, so one call would prove little; 200 calls make a
  // value outside the range likely to show. 14 * 360 = 5040, plus 225 to 270 gives 5265 to 5310,
  // both ends allowed.
  for (int i = 0; i < 200; ++i) {
    const int target = wheel->getTargetAngle(2);
    ASSERT_GE(target, 5265);
    ASSERT_LE(target, 5310);
  }
  Open();
  // The second spin is the telling one: it begins with the board left at over 5265 degrees by the
  // first.
  for (int spin = 0; spin < 2; ++spin) {
    save.diamond = 100;
    Tap(wheel->img_DiamondRaffle);
    ASSERT_TRUE(wheel->isRunning);
    // A board resting at 5290 must start again from 5290 - 5040 = 250. Without this folding the
    // next target, again near 5300, would hardly move it.
    EXPECT_GE(BoardAngle(), 0.f);
    EXPECT_LT(BoardAngle(), 360.f) << "normalised before it turns";
    StepSeconds(4.1);
    EXPECT_FALSE(wheel->isRunning);
    EXPECT_GE(BoardAngle(), 5265.f);
    EXPECT_LE(BoardAngle(), 5310.f);
    const float dial = std::fmod(BoardAngle(), 360.f);
    EXPECT_GE(dial, 225.f);
    EXPECT_LE(dial, 270.f);
    EXPECT_EQ(SlotUnderPointer(), 2);
    // The prize panel lies in front of the wheel and has to go before the next spin button can be
    // tapped.
    panel->ToHide();
  }
}

// For every slot: the board comes to rest with the paid slot under the pointer, in 4 s.
TEST_F(Wheel, TheBoardStopsOnTheSlotThatIsPaid) {
  save.freeLotteryCount = save.videoLotteryCount = 0;
  Open();
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("slot " + std::to_string(k));
    // The table is swapped while the wheel is open, which works because UseTable refills the board
    // and the draw reads the new rows at the next spin.
    UseTable(OnlySlot(k));
    save.diamond = 100;
    // Gold adds up over the eight rounds, so each payout is measured as a difference from this
    // value.
    const int gold = save.gold;
    Tap(wheel->img_DiamondRaffle);
    // The two waits of 3.9 and 0.2 seconds bracket the 4 second spin from below and above.
    StepSeconds(3.9);
    EXPECT_TRUE(wheel->isRunning) << "still turning before 4 s";
    EXPECT_FALSE(Shown(panel));
    StepSeconds(0.2);
    ASSERT_FALSE(wheel->isRunning);
    EXPECT_EQ(SlotUnderPointer(), k);
    ASSERT_TRUE(Shown(panel));
    EXPECT_TRUE(InFrontBelowWallet(panel->gameObject()));
    EXPECT_EQ(save.gold - gold, 100 * (k + 1));
    EXPECT_EQ(panel->Txt_RewardNum->text(), Amount(100 * (k + 1)));
    // Closes the panel by its own button, which also uncovers the wheel for the next round.
    Tap(panel->Btn_RewardMore);
    EXPECT_FALSE(Shown(panel));
  }
}

// Taps on the wheel during a spin do nothing: no second spin, no closing, one payout.
TEST_F(Wheel, ASpinUnderWayPaysOnce) {
  UseTable(OnlySlot(5));
  save.freeLotteryCount = 0;
  save.videoLotteryCount = 1;
  save.diamond = 300;
  Open();
  EXPECT_FALSE(Shown(wheel->img_DiamondRaffle)) << "no diamond spin while an extra spin is left";
  Tap(wheel->img_FreeRaffle);
  ASSERT_TRUE(wheel->isRunning);
  StepSeconds(1.0);
  // Taken one second into the spin, to show later that the calls in between neither stopped the
  // board nor set it back.
  const float turning = BoardAngle();
  // The entry points are called directly, past any hit test or hidden button, so it is their own
  // check for a running spin that has to refuse them. The 300 diamonds would pay for another spin
  // if one got through.
  wheel->StartRoll();
  wheel->SeeMovieFunction();
  engine::ui::PointerEventData e;
  wheel->RollByDiamond(e);
  wheel->RollFree(e);
  Tap(wheel->img_Close);
  EXPECT_TRUE(Shown(wheel)) << "no closing mid-spin";
  EXPECT_EQ(save.diamond, 300);
  StepSeconds(3.2);
  EXPECT_GT(BoardAngle(), turning);
  EXPECT_EQ(save.gold, 600) << "one payout of slot 5's 600 gold";
  // Longer than a full spin, so a second one started late would have stopped and paid by now.
  StepSeconds(5.0);
  EXPECT_EQ(save.gold, 600);
  panel->ToHide();
  Tap(wheel->img_Close);
  EXPECT_FALSE(Shown(wheel));
}

TEST_F(Wheel, ClosingSettlesTheHomeDotAndTheKnob) {
  const struct {
    int free, extra, diamonds;
    // The dot lights for a free spin, or for an extra spin together with at least 100 diamonds. An
    // extra spin with 99 diamonds does not light it, nor do 500 diamonds with no spin left.
    bool dot;
  } cases[] = {{0, 1, 99, false}, {0, 1, 100, true}, {1, 0, 0, true}, {0, 0, 500, false}};
  auto* dot = holdout::HomeView::Instance()->img_RedPointLottery.get();
  for (const auto& c : cases) {
    Open();
    // Set after opening, so closing has to work from the save as it stands then and not from what
    // the wheel read when it was shown.
    save.freeLotteryCount = c.free;
    save.videoLotteryCount = c.extra;
    save.diamond = c.diamonds;
    // Tilted on purpose, so the check below proves that closing straightens the knob.
    wheel->img_knob->gameObject()->transform().localEulerAngles = {0, 0, 30};
    Tap(wheel->img_Close);
    EXPECT_EQ(dot->enabled(), c.dot) << c.free << " free, " << c.extra << " extra, " << c.diamonds << " diamonds";
    EXPECT_EQ(wheel->img_knob->gameObject()->transform().localEulerAngles, engine::vec3(0.f));
  }
}

// The panel pays gold, diamonds and the three combat items, and shows their amount.
TEST_F(Wheel, ThePrizePanelPaysWhatItShows) {
  using holdout::ECombatItemType;
  auto items = [](ECombatItemType t) { return GameDataManager::GetCombatItem(t)->count; };
  struct Case {
    int item, quantity;
    const char* icon;
    // Reads the balance this prize should raise, which lets one loop measure gold, diamonds and
    // item counts alike.
    std::function<int()> held;
  } cases[] = {
      {310200, 10000, "UI_Image/LotteryView/jingbiduo.png", [] { return GameDataManager::Gold(); }},
      {310200, 10001, "UI_Image/LotteryView/jingbizuiduo.png", [] { return GameDataManager::Gold(); }},
      {310100, 20, "UI_Image/LotteryView/zuanshi.png", [] { return GameDataManager::Diamond(); }},
      {210100, 2, "UI_Image/LotteryView/Grenade.png", [&] { return items(ECombatItemType::Grenade); }},
      {210200, 2, "UI_Image/LotteryView/Molotov.png", [&] { return items(ECombatItemType::Molotov); }},
      {210300, 3, "UI_Image/LotteryView/Landmine.png", [&] { return items(ECombatItemType::Landmine); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " x" + std::to_string(c.quantity));
    const int before = c.held();
    // Showing the panel is what pays: the balance has already grown on return, before any button
    // is tapped. Calling ToShow twice would therefore pay twice.
    panel->ToShow(c.item, c.quantity);
    EXPECT_EQ(c.held() - before, c.quantity);
    EXPECT_EQ(panel->Img_Reward->spriteName(), c.icon);
    EXPECT_EQ(panel->Txt_RewardNum->text(), Amount(c.quantity));
    EXPECT_TRUE(panel->Txt_RewardNum->enabled());
    EXPECT_TRUE(panel->Btn_RewardMore->enabled());
    EXPECT_FALSE(panel->Btn_Get->enabled());
    const auto file = SaveOnDisk();
    EXPECT_EQ(file["gold"], GameDataManager::Gold()) << "paid into the save file";
    EXPECT_EQ(file["diamond"], GameDataManager::Diamond());
    Tap(panel->Close);  // the get button's label, its image switched off
    EXPECT_FALSE(Shown(panel));
  }
  // A prize nothing pays keeps the last icon and shows no amount.
  const int gold = GameDataManager::Gold(), diamonds = GameDataManager::Diamond();
  panel->ToShow(777777, 5);
  // The expected picture comes from the last entry of the table above, so reordering or extending
  // the cases changes it.
  EXPECT_EQ(panel->Img_Reward->spriteName(), "UI_Image/LotteryView/Landmine.png");
  EXPECT_FALSE(panel->Txt_RewardNum->enabled());
  EXPECT_EQ(GameDataManager::Gold(), gold);
  EXPECT_EQ(GameDataManager::Diamond(), diamonds);
}

// The e2e run of the free spin through the executable: whatever the prize, the save
// file holds it on top of what the player had, and the free spin is gone.
TEST(WheelEndToEnd, TheFreeSpinScriptPaysThePrizeIntoTheSaveFile) {
  namespace fs = std::filesystem;
  using holdout::testing::ReadWholeFile;
  const fs::path dir = holdout::testing::MakeTempDir("wheel_e2e");
  const fs::path script = holdout::testing::FixturesDir().parent_path() / "e2e" / "wheel_free_spin.jsonl";
  const auto r = holdout::testing::RunGame({"--headless", "--script", script.string(), "--data-dir",
                                            (dir / "data").string(), "--screenshot-dir", (dir / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Three views of one run are compared: the save section dumped before the spin, the screen
  // dumped with the prize showing, and the save file left on disk.
  const auto start = nlohmann::json::parse(ReadWholeFile(dir / "out" / "wheel_start.json"))["sections"]["save"];
  const auto prize = nlohmann::json::parse(ReadWholeFile(dir / "out" / "wheel_prize.json"));
  const auto file = nlohmann::json::parse(ReadWholeFile(dir / "data" / "GameSave.txt"));
  std::string amount, icon;
  for (const auto& o : prize["ui"]["objects"]) {
    const std::string path = o["path"];
    // The dump lists the objects of the whole screen, so the two names are looked up under the
    // prize panel alone.
    if (path.find("LotteryRewardView") == std::string::npos) continue;
    if (path.ends_with("/Txt_RewardNum")) amount = o["text"];
    if (path.ends_with("/Img_Reward")) icon = o["sprite"];
  }
  // True when the text begins with X. It also stops the test on an empty amount, before the number
  // behind the X is parsed: "X500" gives 500.
  ASSERT_EQ(amount.rfind("X", 0), 0u) << amount;
  const int quantity = std::stoi(amount.substr(1));
  // The field the prize's icon says it pays.
  const struct {
    // A part of the file name that is common to all sizes of a prize: "jin" occurs in jinbi,
    // jingbiduo and jingbizuiduo, and "zuanshi" begins all three diamond pictures.
    const char* icon;
    std::function<int(const nlohmann::json&)> held;
  } fields[] = {
      {"jin", [](const nlohmann::json& s) { return s["gold"].get<int>(); }},
      {"zuanshi", [](const nlohmann::json& s) { return s["diamond"].get<int>(); }},
      {"Grenade", [](const nlohmann::json& s) { return s["combatItemConfigArray"][2]["count"].get<int>(); }},
      {"Molotov", [](const nlohmann::json& s) { return s["combatItemConfigArray"][3]["count"].get<int>(); }},
      {"Landmine", [](const nlohmann::json& s) { return s["combatItemConfigArray"][4]["count"].get<int>(); }}};
  int matched = 0;
  for (const auto& f : fields) {
    if (icon.find(f.icon) == std::string::npos) continue;
    ++matched;
    // The prize is random here, so nothing but the growth between the two saves can be compared
    // with the amount shown.
    EXPECT_EQ(f.held(file) - f.held(start), quantity) << icon << " " << amount;
  }
  // Guards against a loop that skipped every field and so checked nothing, and against an icon
  // that fits two fields.
  EXPECT_EQ(matched, 1) << "a prize the panel names: " << icon;
  EXPECT_EQ(start["freeLotteryCount"], 1);
  EXPECT_EQ(file["freeLotteryCount"], 0);
  // The extra spin of the day must be left untouched by the free one.
  EXPECT_EQ(file["videoLotteryCount"], 1);
  fs::remove_all(dir);
}

TEST_F(Wheel, TeardownForgetsTheWheel) {
  Restart();
  // Asks the static accessors, since the fixture's own pointers still hold the old addresses after
  // the restart.
  EXPECT_EQ(LotteryView::Instance(), nullptr);
  EXPECT_EQ(LotteryRewardView::Instance(), nullptr);
}

}  // namespace
