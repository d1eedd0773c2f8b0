// The end of a battle on the game's first scene: the result screen (its count-up,
// titles, buttons, the video double pay and the new-recruit gift after its opening),
// the chapter strip, and the revive offer (its countdown, its price by the day's
// revives, diamonds and the video, failed videos, and a revive that wins at once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ConfigManager.h"
#include "engine/time/device_clock.h"
#include "hud_fixture.h"
#include "platform/SoundManager.h"
#include "ui/HintView.h"
#include "ui/LoadingView.h"
#include "ui/NewRecruitGiftView.h"
#include "ui/PushLevelView.h"
#include "ui/ResurrectionView.h"
#include "ui/WinView.h"

namespace holdout::testing {
namespace {

// Tests set the scene through gm and the shared gameSave, act through Tap and through Answer for
// the video's outcome, and read the result back from the views. A test that plays several cases in
// one world goes home or sets the save anew between them, since what one case leaves behind
// reaches the next.
class BattleResults : public HudWorld {
 protected:
  // Looked up on each call, so no test holds on to a view across a change of instance.
  WinView* result() { return WinView::Instance(); }
  ResurrectionView* offer() { return ResurrectionView::Instance(); }
  // Every heart lost, as zombies crossing the line take them.
  void LoseAllHearts() {
    // Five is a full set, so this expects a battle with no heart lost yet. The fifth call ends the
    // battle: it opens the revive offer, or the defeat screen if the round has already had its
    // revive.
    for (int i = 0; i < 5; ++i) gm->PlayerMinusHeart();
  }
  // Counts what the HUD shows by each heart's own active flag, independently of gm->minusedHeart.
  int HeartsUp() {
    int n = 0;
    for (engine::GameObject* h : BattleView::Instance()->box_Hearts.get()->children()) n += h->activeSelf() ? 1 : 0;
    return n;
  }
  // The texts a count-up toward `endValue` shows, one per 0.05 s step and the last,
  // read in the middle of each step on a fine clock.
  std::vector<std::string> CountUpTexts(int endValue) {
    // The third number is the one that lands in txt_num3; the others stay zero.
    result()->ToShow(0, 0, endValue, 0, true);
    std::vector<std::string> seen;
    constexpr double kFine = 1.0 / 600.0;
    double t = 0;
    // Inclusive of the last step, so ten steps give the eleven texts the tests list.
    for (int k = 0; k <= WinView::kCountUpSteps; ++k) {
      // With steps of 0.05 s the samples fall at 0.025, 0.075 and so on, as far as can be from the
      // changes on either side.
      const double sampleAt = (k + 0.5) * WinView::kCountUpStepSeconds;
      // Stops at the frame nearest the sample time: 15 frames for the first, 30 for each one
      // after. Without the half frame of slack, rounding in the summed t could add a frame.
      while (t + kFine / 2 < sampleAt) {
        world().Frame(kFine);
        t += kFine;
      }
      seen.push_back(TextOf(result()->txt_num3));
    }
    return seen;
  }
};

TEST_F(BattleResults, TheCountUpMovesATenthOfWhatIsLeftRoundedUpThenJumpsToTheEnd) {
  StartPlainChapter(2);
  // The result screen opens over a paused battle, so its count-up has to run while the game is
  // paused.
  gm->PauseGame();
  using Texts = std::vector<std::string>;
  // From 0 a tenth of 100 gives 10, then a tenth of 90 gives 19, then 8.1 rounds up to 9 and gives
  // 28. The tenth text is 68, and the last jumps the remaining 32.
  EXPECT_EQ(CountUpTexts(100), (Texts{"10", "19", "28", "36", "43", "49", "55", "60", "64", "68", "100"}));
  // A tenth of 7 or less rounds up to 1, so the value climbs by one, reaches 7 at the seventh text
  // and stays there without overshooting.
  EXPECT_EQ(CountUpTexts(7), (Texts{"1", "2", "3", "4", "5", "6", "7", "7", "7", "7", "7"}));
  EXPECT_EQ(CountUpTexts(0), Texts(11, "0"));
}

TEST_F(BattleResults, HidingTheScreenStopsTheCountUpAndTheNextShowStartsFromTheBeginning) {
  StartPlainChapter(2);
  gm->PauseGame();
  result()->ToShow(0, 0, 100, 50, false);
  // Two steps of ten, well short of the end value.
  StepSeconds(0.1);
  result()->ToHide();
  // Longer than a whole count-up, so one still running behind the hidden screen would have reached
  // 100.
  StepSeconds(1);
  const std::string frozen = TextOf(result()->txt_num3);
  EXPECT_NE(frozen, "100");
  result()->ToShow(0, 0, 7, 0, false);
  // Read with no frame in between: ToShow itself writes the first step, 0.7 rounded up to 1, and
  // nothing of the earlier count remains.
  EXPECT_EQ(TextOf(result()->txt_num3), "1");
  StepSeconds(0.6);
  EXPECT_EQ(TextOf(result()->txt_num3), "7");
}

TEST_F(BattleResults, VictoryAndDefeatHaveTheirTitlesColoursAndOnlyTheirOwnWayOn) {
  struct Case {
    bool win;
    const char* title;
    engine::vec4 colour;
  };
  for (const Case c : {Case{true, "Victory", {0xF1 / 255.f, 0xAB / 255.f, 0x3C / 255.f, 1.f}},
                       Case{false, "Lose", {1.f, 0.f, 0.f, 1.f}}}) {
    SCOPED_TRACE(c.title);
    StartPlainChapter(4);
    gm->PauseGame();
    result()->ToShow(3, 12, 450, 6, c.win);
    // Past the ten steps of 0.05 s, so the numbers have reached their end values.
    StepSeconds(0.6);
    EXPECT_EQ(TextOf(result()->txt_WinLose), c.title);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(result()->txt_WinLose->color[i], c.colour[i]);
    EXPECT_EQ(TextOf(result()->txt_num1), "3");
    EXPECT_EQ(TextOf(result()->txt_num2), "12");
    EXPECT_EQ(TextOf(result()->txt_num3), "450");
    EXPECT_EQ(TextOf(result()->txt_num4), "6");
    EXPECT_EQ(result()->Btn_next->interactable(), c.win);
    EXPECT_EQ(result()->Btn_again->interactable(), !c.win);
    // The greyed button takes the tap and does nothing with it.
    ASSERT_TRUE(Tap(c.win ? result()->Btn_again : result()->Btn_next));
    EXPECT_TRUE(Shown(result()));
    EXPECT_TRUE(Paused());
    // The video is on offer after a defeat too, as long as something was earned.
    EXPECT_TRUE(result()->Btn_SeeMovie->interactable());
    ASSERT_TRUE(Tap(result()->Btn_GoHome));
    EXPECT_FALSE(Shown(result()));
    EXPECT_FALSE(HudShown());
  }
  // A battle that earned nothing offers no video to double it.
  StartPlainChapter(4);
  gm->PauseGame();
  result()->ToShow(0, 0, 0, 0, false);
  EXPECT_FALSE(result()->Btn_SeeMovie->interactable());
  ASSERT_TRUE(Tap(result()->Btn_SeeMovie));
  // The tap landed, yet no request went out. Nothing earlier in this test taps the video button,
  // so zero holds for the whole of it.
  EXPECT_EQ(host.requests, 0);
}

TEST_F(BattleResults, AVictoryInChapterFourLeadsIntoChapterFiveWhoseStripShowsFourFiveSix) {
  StartPlainChapter(4);
  gm->GameOver_Win();
  ASSERT_TRUE(Shown(result()));
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, 5) << "advanced before the screen opened";
  // The win has already moved the save on to 5, so the button has to start that chapter and not
  // advance once more.
  ASSERT_TRUE(Tap(result()->Btn_next));
  EXPECT_FALSE(Shown(result()));
  EXPECT_TRUE(HudShown());
  EXPECT_FALSE(Paused());
  EXPECT_EQ(gm->currChapterConfig->id, 5);
  PushLevelView* strip = PushLevelView::Instance();
  EXPECT_EQ(TextOf(strip->txt_PreLvl), "4");
  EXPECT_EQ(TextOf(strip->txt_MidLvl), "5");
  EXPECT_EQ(TextOf(strip->txt_NextLvl), "6");
}

TEST_F(BattleResults, AgainAfterADefeatReplaysTheChapterWithADropDueAgain) {
  StartPlainChapter(6);
  // Marks the round's revive as used, so the last heart leads straight to the defeat screen and
  // not to the offer.
  gm->SetIsResurrected_this_Round(true);
  LoseAllHearts();
  ASSERT_TRUE(Shown(result()));
  // Set as if this battle's drop had been made, so that the checks below can tell whether the
  // replay made it due again.
  gm->HaveDrop = false;
  ASSERT_TRUE(Tap(result()->Btn_again));
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, 6);
  EXPECT_EQ(gm->currChapterConfig->id, 6);
  // Due again: made on the replay's first frame with more than four zombies alive.
  if (holdout::ZombieManager::Instance()->LiveZombies().size() > 4) {
    // The flag has already been spent on the new drop here, so the proof is the drop itself or a
    // buffer already started.
    EXPECT_FALSE(gm->HaveDrop);
    EXPECT_TRUE(gm->DropObject || gm->isStartBuffer);
  } else {
    EXPECT_TRUE(gm->HaveDrop);
  }
  EXPECT_EQ(HeartsUp(), 5);
  EXPECT_FALSE(Paused());
}

TEST_F(BattleResults, TheStripOfTheFirstChapterReadsZeroOneTwo) {
  PushLevelView* strip = PushLevelView::Instance();
  EXPECT_TRUE(Shown(strip));
  // The left number is simply the chapter less one, so the first chapter shows 0 although no
  // chapter has that number.
  EXPECT_EQ(TextOf(strip->txt_PreLvl), "0");
  EXPECT_EQ(TextOf(strip->txt_MidLvl), "1");
  EXPECT_EQ(TextOf(strip->txt_NextLvl), "2");
}

TEST_F(BattleResults, NextIntoAGuidedChapterGivesItsItemFirst) {
  struct Case {
    int winIn;
    ECombatItemType item;
  };
  // The item belongs to the chapter being entered: winning 1 leads into the Molotov's, winning 2
  // into the landmine's.
  for (const Case c : {Case{1, ECombatItemType::Molotov}, Case{2, ECombatItemType::Landmine}}) {
    SCOPED_TRACE(c.winIn);
    // Exactly one guide is left due in each case, so no other can step in before the one under
    // test.
    gm->needCombatGuide = false;
    gm->needMolotovGuide = c.item == ECombatItemType::Molotov;
    gm->needLandmineGuide = c.item == ECombatItemType::Landmine;
    StartChapter(c.winIn);
    // Read after the chapter has started, so the one extra item can come only from the win and the
    // tap on next.
    const int before = GameDataManager::GetCombatItem(c.item)->count;
    gm->GameOver_Win();
    ASSERT_TRUE(Tap(result()->Btn_next));
    EXPECT_EQ(GameDataManager::GetCombatItem(c.item)->count, before + 1);
    gm->BackToHomeView();
  }
}

TEST_F(BattleResults, TheVideoPaysTheShownEarningsOnceAndGoesHomeAndAFailureKeepsTheScreen) {
  StartPlainChapter(2);
  gm->GameOver_Win();
  // Both balances are read after the win, so the differences below are what the video adds.
  const int gold = GameDataManager::Gold();
  const int diamonds = GameDataManager::Diamond();
  const int shownGold = result()->nowGold();
  const int shownDiamonds = result()->nowDiamond();
  // With nothing earned the sums below would hold even if the video paid nothing, and the button
  // would be disabled.
  ASSERT_GT(shownGold, 0);

  ASSERT_TRUE(Tap(result()->Btn_SeeMovie));
  EXPECT_TRUE(Shown(LoadingView::Instance()));
  Answer("AdsSkip");
  EXPECT_TRUE(Shown(result()));
  EXPECT_TRUE(Paused()) << "the battle stays over under the screen";
  EXPECT_EQ(GameDataManager::Gold(), gold);

  ASSERT_TRUE(Tap(result()->Btn_SeeMovie));
  Answer("AdsSucc");
  EXPECT_EQ(GameDataManager::Gold(), gold + shownGold);
  EXPECT_EQ(GameDataManager::Diamond(), diamonds + shownDiamonds);
  EXPECT_FALSE(Shown(result()));
  EXPECT_FALSE(HudShown()) << "home";
  // No video is pending any more, so this answer must find nothing to pay for.
  Answer("AdsSucc");
  EXPECT_EQ(GameDataManager::Gold(), gold + shownGold) << "a second answer pays nothing more";
}

TEST_F(BattleResults, TheNewRecruitGiftComesAfterTheOpeningFromChapterTwoForAPlayerWithoutR1895) {
  struct Case {
    int chapterAfter;
    bool ownsR1895;
    bool gift;
  };
  // The first case meets both conditions, and each of the others breaks one: the save's chapter is
  // still 1, or the gun is already owned.
  for (const Case c : {Case{2, false, true}, Case{1, false, false}, Case{3, true, false}}) {
    SCOPED_TRACE(c.chapterAfter);
    auto& owned = GameDataManager::gameSave.myGunsID;
    // Integer division matches the ids from 130100 to 130199. The first case's gift adds the gun
    // to the save, so it has to go before the next case starts.
    std::erase_if(owned, [](int id) { return id / 100 == 1301; });
    if (c.ownsR1895) GameDataManager::UnlockGun("R1895");
    StartPlainChapter(2);
    // Each case fights chapter 2; the save's chapter is what varies, and the gift has to follow
    // that.
    GameDataManager::gameSave.currPushLevel = c.chapterAfter;
    gm->PauseGame();
    // The first case leaves its gift view as the instance, so a later case can't test for null. A
    // gift has come when the instance differs from this one.
    NewRecruitGiftView* before = NewRecruitGiftView::Instance();
    result()->ToShow(0, 0, 0, 0, true);
    Step();
    EXPECT_EQ(NewRecruitGiftView::Instance(), before) << "not before the opening has played";
    StepSeconds(0.5);
    NewRecruitGiftView* gift = NewRecruitGiftView::Instance();
    EXPECT_EQ(gift != before, c.gift);
    if (c.gift) {
      ASSERT_NE(gift, nullptr);
      EXPECT_TRUE(Shown(gift));
      EXPECT_TRUE(gift->box_HuanYingLi.get()->activeSelf());
      // The gun is owned as soon as the gift shows, before the tap that closes it.
      EXPECT_TRUE(GameDataManager::OwnedGun("R1895"));
      ASSERT_TRUE(Tap(gift->Btn_Click));
      EXPECT_FALSE(Shown(gift));
    }
    result()->ToHide();
    gm->BackToHomeView();
  }
}

// --- the revive offer ---------------------------------------------------------------

TEST_F(BattleResults, TheOfferCountsFiveToZeroOverThePausedBattleAndLapsesIntoDefeatAfterSixSeconds) {
  StartPlainChapter(2);
  // A running count, so the checks compare against its value before the defeat.
  const int lostBefore = SoundsPlayed(SoundManager::Lost);
  LoseAllHearts();
  ASSERT_TRUE(Shown(offer()));
  EXPECT_EQ(SoundsPlayed(SoundManager::Lost), lostBefore + 1);
  EXPECT_TRUE(Paused());
  // Read before any frame passes: the offer opens showing 5.
  std::vector<std::string> shown{TextOf(offer()->Txt_Time)};
  for (int s = 1; s <= 5; ++s) {
    StepSeconds(1);
    shown.push_back(TextOf(offer()->Txt_Time));
    EXPECT_TRUE(Paused());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_TRUE(Shown(offer()));
  EXPECT_FALSE(Shown(result()));
  // The 0 stays up for a full second, which makes six seconds in all for five ticks.
  StepSeconds(1);
  EXPECT_FALSE(Shown(offer()));
  ASSERT_TRUE(Shown(result()));
  EXPECT_EQ(TextOf(result()->txt_WinLose), "Lose");
  EXPECT_EQ(SoundsPlayed(SoundManager::Lost), lostBefore + 2) << "once more as the offer lapses";
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(Logged("时间到"));
}

TEST_F(BattleResults, ThePriceIsTheRowOfTheDaysNextReviveAndTheLastRowBeyond) {
  ASSERT_EQ(ConfigManager::Instance().reliveArray.size(), 4u);
  struct Case {
    int count;
    int price;
  };
  // Counts 1 to 4 pick the four rows in turn. Beyond the table, 9 stays on the last row and 0
  // falls back to the first.
  for (const Case c : {Case{1, 20}, Case{2, 40}, Case{3, 60}, Case{4, 100}, Case{9, 100}, Case{0, 20}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(ResurrectionView::PriceFor(c.count), c.price);
  }
  StartPlainChapter(2);
  GameDataManager::gameSave.resurrectionCount = 3;
  LoseAllHearts();
  EXPECT_EQ(TextOf(offer()->Txt_DiamonNum), "X60");
}

TEST_F(BattleResults, RevivesRaiseThePriceThroughTheDayAndTheNextDayStartsAgain) {
  GameDataManager::gameSave.diamond = 500;
  std::vector<std::string> prices;
  // A new battle for each revive, since one battle allows just one. The price is read before the
  // tap, because the revive closes the offer.
  auto reviveOnce = [&] {
    StartPlainChapter(2);
    LoseAllHearts();
    prices.push_back(TextOf(offer()->Txt_DiamonNum));
    ASSERT_TRUE(Tap(offer()->Btn_UseDiamon));
    gm->BackToHomeView();
  };
  reviveOnce();
  reviveOnce();
  reviveOnce();
  EXPECT_EQ(prices, (std::vector<std::string>{"X20", "X40", "X60"}));
  // The three prices 20, 40 and 60 add up to 120.
  EXPECT_EQ(GameDataManager::Diamond(), 500 - 120);
  // Started at 1 and raised by each of three revives. It is read from the file, so the count has
  // been saved and not just kept in memory.
  EXPECT_EQ(SaveOnDisk()["resurrectionCount"], 4);

  // Past midnight the minute clock runs the daily reset.
  const engine::DateTime now = world().deviceClock().Now();
  // Half a minute into the next day by the device's clock.
  world().deviceClock().Set(now.Date().AddDays(1).AddSeconds(30));
  // A little more than a minute, so the minute clock ticks at least once after the date has
  // changed.
  StepSeconds(61);
  StartPlainChapter(2);
  LoseAllHearts();
  EXPECT_EQ(TextOf(offer()->Txt_DiamonNum), "X20");
}

TEST_F(BattleResults, ExactlyThePriceRevivesEveryHeartAndOneDiamondLessOnlyHints) {
  StartPlainChapter(2);
  GameDataManager::gameSave.diamond = 19;
  LoseAllHearts();
  ASSERT_EQ(offer()->price(), 20);
  ASSERT_TRUE(Tap(offer()->Btn_UseDiamon));
  EXPECT_TRUE(Shown(HintView::Instance()));
  EXPECT_EQ(TextOf(HintView::Instance()->txt_Des), "Not Enough Diamonds");
  EXPECT_TRUE(Shown(offer()));
  EXPECT_EQ(GameDataManager::Diamond(), 19);
  StepSeconds(1);
  EXPECT_EQ(TextOf(offer()->Txt_Time), "4") << "the countdown goes on";

  // From 19 to exactly 20, so a balance equal to the price must be enough and leaves zero.
  GameDataManager::AddDiamond(1);
  const int revives = GameDataManager::gameSave._reviveCount;
  ASSERT_TRUE(Tap(offer()->Btn_UseDiamon));
  EXPECT_FALSE(Shown(offer()));
  EXPECT_EQ(GameDataManager::Diamond(), 0);
  EXPECT_EQ(HeartsUp(), 5);
  EXPECT_EQ(gm->minusedHeart, 0);
  EXPECT_TRUE(gm->IsResurrected_this_Round());
  EXPECT_FALSE(Paused());
  EXPECT_EQ(GameDataManager::gameSave._reviveCount, revives + 1) << "the revive mission counts";
  // The offer had at most five seconds left, so a countdown still running would have ended the
  // battle by now.
  StepSeconds(7);
  EXPECT_FALSE(Shown(result())) << "the stopped countdown ends nothing later";

  // The revive of this battle is used: the last heart again is the defeat.
  LoseAllHearts();
  EXPECT_FALSE(Shown(offer()));
  EXPECT_TRUE(Shown(result()));
}

TEST_F(BattleResults, AVideoReviveComesBackOnSuccessAndAFailedOneLeavesTheOfferCountingOverThePausedBattle) {
  StartPlainChapter(2);
  LoseAllHearts();
  StepSeconds(2);
  ASSERT_EQ(TextOf(offer()->Txt_Time), "3");
  ASSERT_TRUE(Tap(offer()->ButtonSeeMovie));
  EXPECT_TRUE(offer()->showingMovie());
  // Longer than the whole countdown, so one that kept running would have lapsed under the video.
  StepSeconds(10);
  EXPECT_EQ(TextOf(offer()->Txt_Time), "3") << "frozen while the video plays";
  EXPECT_TRUE(Shown(offer()));

  Answer("AdsFail");
  EXPECT_TRUE(Shown(offer()));
  EXPECT_FALSE(offer()->showingMovie());
  EXPECT_TRUE(Paused()) << "no hearts left: the battle waits under the offer again";
  EXPECT_FALSE(Shown(LoadingView::Instance()));
  // The extra 0.05 s makes sure the next tick has come, wherever in its second the countdown was
  // frozen.
  StepSeconds(1.05);
  EXPECT_EQ(TextOf(offer()->Txt_Time), "2");
  EXPECT_TRUE(Paused());

  // A failed video does not use up the offer: the same button works again.
  ASSERT_TRUE(Tap(offer()->ButtonSeeMovie));
  Answer("AdsSucc");
  EXPECT_FALSE(Shown(offer()));
  EXPECT_EQ(HeartsUp(), 5);
  EXPECT_FALSE(Paused());
  EXPECT_TRUE(gm->IsResurrected_this_Round());
  // A video revive raises the day's count just as one paid in diamonds does, so the next offer
  // costs more.
  EXPECT_EQ(GameDataManager::gameSave.resurrectionCount, 2);
}

TEST_F(BattleResults, AFailedReviveVideoStillLapsesIntoDefeatWhenTheCountdownRunsOut) {
  StartPlainChapter(2);
  LoseAllHearts();
  ASSERT_TRUE(Tap(offer()->ButtonSeeMovie));
  Answer("AdsSkip");
  // The video was tapped as soon as the offer opened, so nearly all six seconds were still to run;
  // 0.1 s is margin.
  StepSeconds(6.1);
  EXPECT_FALSE(Shown(offer()));
  EXPECT_TRUE(Shown(result()));
  EXPECT_TRUE(Paused());
  // A late success for that video revives nothing behind the defeat screen.
  Answer("AdsSucc");
  // The hearts tell whether the late answer revived: all five would be back if it had.
  EXPECT_EQ(HeartsUp(), 0);
  EXPECT_TRUE(Paused());
}

TEST_F(BattleResults, AReviveAfterTheLastZombieOfTheLastWaveCrossedWinsAtOnce) {
  for (const bool byVideo : {false, true}) {
    SCOPED_TRACE(byVideo ? "video" : "diamonds");
    // Covers even the dearest price row, so the diamond pass can't fail for lack of funds.
    GameDataManager::gameSave.diamond = 100;
    StartPlainChapter(2);
    ZombieManager* zm = ZombieManager::Instance();
    zm->ClearAllZombie();
    // With no zombie alive and the wave count at its total, the battle has nothing left to send,
    // as after the last zombie crossed the line.
    zm->waveCount = gm->currChapterConfig->totalWave;
    const int chapter = GameDataManager::gameSave.currPushLevel;
    LoseAllHearts();
    ASSERT_TRUE(Shown(offer()));
    if (byVideo) {
      ASSERT_TRUE(Tap(offer()->ButtonSeeMovie));
      Answer("AdsSucc");
    } else {
      ASSERT_TRUE(Tap(offer()->Btn_UseDiamon));
    }
    EXPECT_FALSE(Shown(offer()));
    // No frame is stepped here: the win has to follow from the revive itself, not from a later
    // update.
    ASSERT_TRUE(Shown(result()));
    EXPECT_EQ(TextOf(result()->txt_WinLose), "Victory");
    EXPECT_EQ(GameDataManager::gameSave.currPushLevel, chapter + 1);
    EXPECT_TRUE(Paused());
    ASSERT_TRUE(Tap(result()->Btn_GoHome));
  }
}

}  // namespace
}  // namespace holdout::testing
