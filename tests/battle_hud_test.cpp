// The battle HUD on the game's first scene, driven through its own buttons: the zombie
// shout after a battle starts, the two countdown pies, choosing and using combat items
// (the shop over the paused battle when none is left), the gun slots and their covers,
// the fire-mode switch, the manual reload, the video mini-gun, the target health bar
// and the head-shot banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ConfigManager.h"
#include "hud_fixture.h"
#include "meta/ItemShopView.h"
#include "platform/SoundManager.h"
#include "ui/LoadingView.h"
#include "ui/SettingView.h"

namespace holdout::testing {
namespace {

// Adds item counts and item selection to the HUD world. Selections are numbered 1 for the grenade,
// 2 for the molotov and 3 for the landmine.
class BattleHud : public HudWorld {
 protected:
  BattleView* hud() { return BattleView::Instance(); }
  int Shouts(const std::string& clip) { return SoundsPlayed(clip); }
  // Writes straight to the game's item entries without telling the HUD, so tests call it before
  // they start the chapter.
  void SetItems(int grenades, int molotovs, int landmines) {
    GameDataManager::GetCombatItem(ECombatItemType::Grenade)->count = grenades;
    GameDataManager::GetCombatItem(ECombatItemType::Molotov)->count = molotovs;
    GameDataManager::GetCombatItem(ECombatItemType::Landmine)->count = landmines;
  }
  int Items(ECombatItemType type) { return GameDataManager::GetCombatItem(type)->count; }
  // Presses the switch arrow until `nowUse` is selected.
  void Select(int nowUse) {
    // Three items make a full cycle, so two presses reach any of them and the third is spare.
    // Nothing is pressed when the item is already selected. A failed ASSERT leaves this helper
    // only, and the calling test goes on.
    for (int i = 0; i < 3 && hud()->nowUse() != nowUse; ++i) ASSERT_TRUE(Tap(hud()->SwitchItem));
    ASSERT_EQ(hud()->nowUse(), nowUse);
  }
};

TEST_F(BattleHud, TheShoutComesSixSecondsAfterEveryShowThatIsStillUpAndAlternatesItsFirstSound) {
  StartPlainChapter(2);
  // 5.9 s and then 0.2 s more bracket the 6 s delay: silence at 5.9, both sounds by 6.1.
  StepSeconds(5.9);
  EXPECT_EQ(Shouts(SoundManager::Zombine01) + Shouts(SoundManager::Zombine02), 0);
  StepSeconds(0.2);
  EXPECT_EQ(Shouts(SoundManager::Zombine01), 1) << "the first battle opens with the first shout";
  EXPECT_EQ(Shouts(SoundManager::Zombine02), 1) << "always followed by the second";

  // Home within the 6 s: no shout.
  gm->BackToHomeView();
  StartPlainChapter(2);
  StepSeconds(2);
  gm->BackToHomeView();
  StepSeconds(5);
  // Still the two sounds of the first battle. The cancelled show did not use up its turn in the
  // alternation either, as the counts below rely on.
  EXPECT_EQ(Shouts(SoundManager::Zombine01) + Shouts(SoundManager::Zombine02), 2);

  // Shown twice within 6 s: each pending show shouts once; the next first sound is
  // the second one, since the first was used.
  StartPlainChapter(2);
  StepSeconds(2);
  gm->BackToHomeView();
  StartPlainChapter(2);
  // The first show's shout falls due 4 s into this wait and plays the second sound twice; the
  // other follows at 6 s with the first and then the second. Added to one of each from before,
  // that gives 2 and 4.
  StepSeconds(6.1);
  EXPECT_EQ(Shouts(SoundManager::Zombine01), 2);
  EXPECT_EQ(Shouts(SoundManager::Zombine02), 4);

  // The result screen silences it.
  StartPlainChapter(2);
  // Called after the battle has started, so it must stop a shout that is already pending. The
  // total stays at 2 + 4 = 6.
  hud()->notCanSpeak();
  StepSeconds(6.1);
  EXPECT_EQ(Shouts(SoundManager::Zombine01) + Shouts(SoundManager::Zombine02), 6);
}

TEST_F(BattleHud, TheGunPieEmptiesInTenSecondsAndThePowerPieIsHalfEmptyThen) {
  StartPlainChapter(2);
  hud()->StartGunPie();
  hud()->StartPowerPie();
  StepSeconds(5);
  // The gun pie runs 10 s and the power pie 20 s, so after 5 s they have 1 - 5/10 = 0.5 and 1 -
  // 5/20 = 0.75 left.
  EXPECT_NEAR(hud()->img_Gun1->fillAmount(), 0.5f, 0.01f);
  EXPECT_NEAR(hud()->img_power1->fillAmount(), 0.75f, 0.01f);
  StepSeconds(4.9);
  EXPECT_TRUE(Shown(hud()->img_Gun1)) << "still running just before 10 s";
  StepSeconds(0.2);
  EXPECT_FALSE(Shown(hud()->img_Gun1));
  EXPECT_FALSE(Shown(hud()->img_Gun2));
  EXPECT_FALSE(hud()->GunTime);
  EXPECT_FLOAT_EQ(hud()->img_Gun1->fillAmount(), 1.f) << "ready for the next gun";
  // 10.1 s have passed by now, which leaves 1 - 10.1/20 = 0.495, within the tolerance of 0.5.
  EXPECT_NEAR(hud()->img_power1->fillAmount(), 0.5f, 0.01f);
  EXPECT_TRUE(hud()->Power);
  EXPECT_TRUE(Shown(hud()->img_power1)) << "the buff hides its pie, not the pie itself";
  hud()->HidePowerPie();
  EXPECT_FALSE(Shown(hud()->img_power1));
  EXPECT_FALSE(Shown(hud()->img_power2));

  // Left alone, the power pie stops after 20 s with its images as they were.
  hud()->StartPowerPie();
  StepSeconds(20.1);
  EXPECT_FALSE(hud()->Power);
  EXPECT_TRUE(Shown(hud()->img_power1));

  hud()->StartGunPie();
  StepSeconds(3);
  // Cuts the gun pie off at 3 s, when about 0.7 would be left. The pie time must return to 1 or
  // the next temporary gun would start with a partly used pie.
  hud()->CleanPie();
  for (const auto& pie : {hud()->img_Gun1, hud()->img_Gun2, hud()->img_power1, hud()->img_power2})
    EXPECT_FALSE(Shown(pie));
  EXPECT_FALSE(hud()->GunTime);
  EXPECT_FLOAT_EQ(hud()->gunPieTime(), 1.f);
}

TEST_F(BattleHud, TheArrowCyclesTheItemsWithTheirIconsAndCounts) {
  // Three different counts, so a text taken from the wrong item cannot pass by chance.
  SetItems(4, 5, 6);
  StartPlainChapter(2);
  struct Case {
    int next;
    const char* icon;
    const char* count;
  };
  // From the landmine the arrow comes round to the grenade.
  Select(3);
  for (const Case c : {Case{1, "UI_Image/BattleView/item", "4"}, Case{2, "UI_Image/BattleView/item1", "5"},
                       Case{3, "UI_Image/BattleView/item2", "6"}}) {
    SCOPED_TRACE(c.next);
    ASSERT_TRUE(Tap(hud()->SwitchItem));
    EXPECT_EQ(hud()->nowUse(), c.next);
    EXPECT_EQ(hud()->Img_UseItem->spriteName(), c.icon);
    EXPECT_EQ(TextOf(hud()->txt_GrenadeNum), c.count);
  }
}

// The arrow press is the tutorial's own step: the battle opens on the item before the one being
// taught, so a single press lands on it and clears that chapter's flag.
TEST_F(BattleHud, EachTutorialBattleStartsOneItemBeforeItsOwnAndTheArrowEndsItsGuide) {
  struct Case {
    bool molotov, landmine;
    int chapter;
    int startsOn;
    bool molotovAfter, landmineAfter;
  };
  // In chapter 2 the press goes from 1 to 2 and clears the molotov flag; in chapter 3 it clears
  // the landmine flag, from 2 to 3, or from 1 if the molotov guide is also pending. Chapter 4
  // teaches neither, so both flags stay.
  for (const Case c : {Case{true, true, 2, 1, false, true}, Case{false, true, 3, 2, false, false},
                       Case{true, true, 3, 1, true, false}, Case{true, true, 4, 1, true, true}}) {
    SCOPED_TRACE("chapter " + std::to_string(c.chapter));
    gm->needCombatGuide = false;
    gm->needMolotovGuide = c.molotov;
    gm->needLandmineGuide = c.landmine;
    // StartPlainChapter would clear the flags just set, so the chapter is started directly.
    StartChapter(c.chapter);
    // A trial-gun offer may open with the chapter; it is closed so that the tap below can reach
    // the arrow.
    if (TryGunView* offer = TryGunView::Instance(); offer && Shown(offer)) offer->ToHide();
    EXPECT_EQ(hud()->nowUse(), c.startsOn);
    ASSERT_TRUE(Tap(hud()->SwitchItem));
    EXPECT_EQ(gm->needMolotovGuide, c.molotovAfter);
    EXPECT_EQ(gm->needLandmineGuide, c.landmineAfter);
    gm->BackToHomeView();
  }
  gm->needCombatGuide = true;
  StartChapter(1);
  // Chapter 1 teaches the grenade, and the item before it in the cycle is the landmine, since the
  // arrow wraps from 3 to 1.
  EXPECT_EQ(hud()->nowUse(), 3);
}

TEST_F(BattleHud, UsingAnItemTakesOneFromTheSaveAndAGrenadeEndsTheDropsLoan) {
  SetItems(2, 1, 0);
  StartPlainChapter(2);
  Select(1);
  // Marks one of the two grenades as lent by a drop. Throwing one settles the loan, so the battle
  // reset has nothing more to take back.
  gm->ReduceOneBoom = true;
  ASSERT_TRUE(Tap(hud()->img_CombatItem));
  EXPECT_EQ(Items(ECombatItemType::Grenade), 1);
  EXPECT_EQ(TextOf(hud()->txt_GrenadeNum), "1");
  EXPECT_FALSE(gm->ReduceOneBoom) << "the grenade from the drop was the one thrown";
  // Read back from the save file, so using an item must write the save at once. Index 2 is the
  // grenade's entry in that array.
  EXPECT_EQ(SaveOnDisk()["combatItemConfigArray"][2]["count"], 1);

  Select(2);
  gm->ReduceOneBoom = true;
  ASSERT_TRUE(Tap(hud()->img_CombatItem));
  EXPECT_EQ(Items(ECombatItemType::Molotov), 0);
  EXPECT_TRUE(gm->ReduceOneBoom) << "a molotov is not the loaned grenade";
  // The battle reset then takes the loaned grenade back.
  gm->BackToHomeView();
  // Two grenades, less the one thrown, less the one still on loan when the battle ended.
  EXPECT_EQ(Items(ECombatItemType::Grenade), 0);
}

TEST_F(BattleHud, AnItemButtonAtZeroOpensTheShopOverThePausedBattleUntilItCloses) {
  SetItems(0, 0, 0);
  // Enough diamonds for the purchase below, so a refused offer would not be for lack of money.
  GameDataManager::gameSave.diamond = 1000;
  StartPlainChapter(2);
  Select(1);
  ASSERT_FALSE(Paused());
  ASSERT_TRUE(Tap(hud()->img_CombatItem));
  ItemShopView* shop = ItemShopView::Instance();
  ASSERT_TRUE(Shown(shop));
  EXPECT_TRUE(HudShown()) << "the shop opens over the HUD";
  EXPECT_TRUE(Paused());
  EXPECT_EQ(Items(ECombatItemType::Grenade), 0) << "nothing used";
  // Game frames keep running while the battle is paused, so this would show a pause that lifts by
  // itself.
  StepSeconds(3);
  EXPECT_TRUE(Paused()) << "the battle waits while the shop is open";

  ASSERT_TRUE(Tap(Ui("ItemShopView/box_Panel/Offer_Grenade3")));
  EXPECT_EQ(Items(ECombatItemType::Grenade), 3);
  EXPECT_EQ(TextOf(hud()->txt_GrenadeNum), "3") << "the HUD shows the purchase at once";
  ASSERT_TRUE(Tap(Ui("ItemShopView/box_Panel/img_Close")));
  EXPECT_FALSE(Shown(shop));
  EXPECT_FALSE(Paused());
}

TEST_F(BattleHud, AnEmptySlotIsCoveredAndItsTapDoesNothingAndAFullOneTakesItsGunInHand) {
  GameDataManager::UnlockGun("SCAR");
  // Three slots, where 0 means empty. They are filled before the chapter starts, so the HUD opens
  // with their pictures and covers.
  GameDataManager::gameSave.NowHaveGuns = {130100, 130400, 0};
  StartPlainChapter(2);
  EXPECT_FALSE(Shown(hud()->Img_SwitchGunGry[0]));
  EXPECT_FALSE(Shown(hud()->Img_SwitchGunGry[1]));
  EXPECT_TRUE(Shown(hud()->Img_SwitchGunGry[2]));
  EXPECT_EQ(hud()->img_SlotGun[1]->spriteName(), "UI_Image/ArmoryIcons/SCAR");
  EXPECT_FALSE(Shown(hud()->img_SlotGun[2])) << "no picture of another gun under the cover";

  // Puts the first slot's gun in hand explicitly, so the highlight has a known start to move away
  // from; the step lets the HUD catch up.
  gun->gunID = 130100;
  gun->SwitchGun();
  Step();
  EXPECT_TRUE(Shown(hud()->img_SlotOn[0]));
  ASSERT_TRUE(Tap(hud()->Btn_SwitchGun[1]));
  EXPECT_EQ(gun->gunConfig->id, 130400);
  EXPECT_EQ(TextOf(hud()->txt_MaxAmmo), "30");
  EXPECT_FALSE(Shown(hud()->img_SlotOn[0]));
  EXPECT_TRUE(Shown(hud()->img_SlotOn[1]));

  ASSERT_TRUE(Tap(hud()->Btn_SwitchGun[2]));
  EXPECT_EQ(gun->gunConfig->id, 130400) << "the cover takes the tap";
  // Goes past the cover and calls the method directly, since it must refuse an empty slot by
  // itself: gunID would otherwise become 0.
  hud()->SwitchGun(2);
  EXPECT_EQ(gun->gunID, 130400) << "an empty slot is never switched to";
}

TEST_F(BattleHud, TheFireModeButtonTogglesHoldToFireWithItsBadge) {
  StartPlainChapter(2);
  ASSERT_FALSE(gun->IsAuto());
  // Despite its name, img_Reload is the fire-mode button; the manual reload is btn_ReloadGun.
  ASSERT_TRUE(Tap(hud()->img_Reload));
  EXPECT_TRUE(gun->IsAuto());
  EXPECT_TRUE(Shown(hud()->img_AUTOText));
  ASSERT_TRUE(Tap(hud()->img_Reload));
  EXPECT_FALSE(gun->IsAuto());
  EXPECT_FALSE(Shown(hud()->img_AUTOText));
}

TEST_F(BattleHud, TheReloadButtonStartsTheFasterReloadAndTheIndicatorLastsOneReload) {
  StartPlainChapter(2);
  const float changeClip = gun->gunConfig->changeClip;
  // Guards the division below as well as the data.
  ASSERT_GT(changeClip, 0.f);
  ASSERT_TRUE(Tap(hud()->btn_ReloadGun));
  Step();
  ASSERT_TRUE(gun->isReloading);
  EXPECT_TRUE(hud()->ReloadPerfab.get()->activeSelf());
  // The indicator's speed is one over the shortened reload time, changeClip / 2. A gun with a
  // changeClip of 2 s gets speed 1 and a 1 s reload.
  EXPECT_FLOAT_EQ(hud()->Reload->speed, 2.f / changeClip);
  // Asking again while it runs asks for nothing more.
  ASSERT_TRUE(Tap(hud()->btn_ReloadGun));
  EXPECT_FALSE(gun->needReloading);
  // The player's own reload takes half the gun's reload time.
  StepSeconds(changeClip / 2 + 0.05);
  EXPECT_FALSE(gun->isReloading);
  EXPECT_FALSE(hud()->ReloadPerfab.get()->activeSelf());
}

TEST_F(BattleHud, TheMiniGunComesWithASuccessfulVideoOnlyAndWithEverySuccessAnswer) {
  StartPlainChapter(2);
  const int before = gun->gunConfig->id;
  ASSERT_TRUE(Tap(Ui("BattleView/btn_MiniGun")));
  EXPECT_EQ(host.requests, 1);
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(Shown(LoadingView::Instance()));
  // A skipped video must still lift the pause and close the loading view, or the player would be
  // stuck, but it must not hand over the gun.
  Answer("AdsSkip");
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(Shown(LoadingView::Instance()));
  EXPECT_EQ(gun->gunConfig->id, before);

  ASSERT_TRUE(Tap(Ui("BattleView/btn_MiniGun")));
  Answer("AdsSucc");
  EXPECT_EQ(gun->gunConfig->id, GunRuntime::kVideoMiniGun);
  EXPECT_FALSE(Paused());
  // A second success for the same request runs its action again.
  gun->gunID = before;
  gun->SwitchGun();
  Answer("AdsSucc");
  EXPECT_EQ(gun->gunConfig->id, GunRuntime::kVideoMiniGun);
}

TEST_F(BattleHud, TwoVideoRequestsBeforeOneAnswerRunOnlyTheSecondsAction) {
  StartPlainChapter(2);
  const int before = gun->gunConfig->id;
  // Left unanswered on purpose. The trial-gun request that follows replaces the pending action, so
  // one success answer runs the later one alone.
  hud()->UseMiniGun();
  TryGunView::Instance()->ToShow(130800);
  TryGunView::Instance()->GetAword();
  EXPECT_EQ(host.requests, 2);
  Answer("AdsSucc");
  EXPECT_EQ(gun->gunConfig->id, 130800) << "the trial gun, not the mini-gun";
  // Makes sure the battle did not already start with gun 130800, which would let the check above
  // pass without any switch.
  EXPECT_NE(gun->gunConfig->id, before);
  EXPECT_FALSE(Shown(TryGunView::Instance()));
}

TEST_F(BattleHud, TheTargetBarShowsTheValueItIsGivenAndAVictoryHidesIt) {
  StartPlainChapter(2);
  // The value is set while the bar may still be hidden, and showing it must not reset it.
  hud()->refreshZombinBlood(0.25f);
  hud()->ShowZombinBlood(true);
  EXPECT_TRUE(Shown(hud()->ZombieBlood));
  EXPECT_FLOAT_EQ(hud()->ZombieBlood->value(), 0.25f);
  gm->GameOver_Win();
  EXPECT_FALSE(Shown(hud()->ZombieBlood));
}

TEST_F(BattleHud, AHeadShotKillCheersWithItsSoundAndBanner) {
  StartPlainChapter(2);
  hud()->KillHeadView();
  EXPECT_EQ(SoundsPlayed(SoundManager::KilHead), 1);
  EXPECT_TRUE(hud()->goAnimation->IsPlaying("ani_killhead"));
  // Long enough for the banner's animation to finish. Its end pose has scale 0, so the banner
  // disappears without being deactivated.
  StepSeconds(1.5);
  EXPECT_FALSE(hud()->goAnimation->isPlaying());
  EXPECT_FLOAT_EQ(hud()->goAnimation->transform().localScale.x, 0.f) << "the banner folds away";
}

TEST_F(BattleHud, TheSettingsButtonPausesUnderThePanelAndClosingItResumes) {
  StartPlainChapter(2);
  ASSERT_TRUE(Tap(hud()->img_Back));
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(Shown(SettingView::Instance()));
  // The pause must last as long as the panel is open, not just for the frame of the tap.
  StepSeconds(4);
  EXPECT_TRUE(Paused());
  ASSERT_TRUE(Tap(SettingView::Instance()->img_Close));
  EXPECT_FALSE(Shown(SettingView::Instance()));
  EXPECT_FALSE(Paused());
}

}  // namespace
}  // namespace holdout::testing
