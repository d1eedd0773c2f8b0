// The battle controller on the game's first scene: the launch, starting and leaving
// battles, hearts, defeat and victory with its pay and unlocks, pause and resume,
// the back key, map reuse, the trial offer and the focus events.
#include <algorithm>
#include <functional>
#include <memory>

#include "battle/BuffManager.h"
#include "battle/ZombieRuntime.h"
#include "battle_fixture.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/memory.h"
#include "meta/TomorrowGiftView.h"
#include "ui/CurrencyView.h"
#include "ui/GameGuideView.h"
#include "ui/HomeView.h"
#include "ui/ResurrectionView.h"
#include "ui/SettingView.h"
#include "ui/TryGunView.h"
#include "ui/UIManager.h"
#include "ui/WinView.h"

namespace {

using holdout::BattleView;
using holdout::ConfigManager;
using holdout::GameDataManager;
using holdout::GameManager;
using holdout::SoundManager;
using holdout::ZombieManager;
using holdout::ZombieRuntime;

using BattleController = holdout::testing::BattleWorld;

// Takes the first row of the named family. An unknown name or an empty family gives 0 instead of
// following a null pointer.
int Gun(const char* name) {
  const auto* family = ConfigManager::Instance().GetGunConfigArrayByName(name);
  return family && !family->empty() ? family->front()->id : 0;
}

// Matches the exact id, so another level of the same gun does not count: a save holding 130101
// does not own 130100.
bool Owns(int id) {
  const auto& guns = GameDataManager::gameSave.myGunsID;
  return std::find(guns.begin(), guns.end(), id) != guns.end();
}

// Makes no start call of its own, because it checks the state the fixture's launch has already
// left behind.
TEST_F(BattleController, TheLaunchLeavesTheHomeScreenOnTheFirstChaptersMap) {
  EXPECT_EQ(gm->scene_Name, "Map_Street");
  ASSERT_TRUE(gm->currChapterConfig);
  EXPECT_EQ(gm->currChapterConfig->id, 1);
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_TRUE(Shown(holdout::HomeView::Instance()));
  EXPECT_TRUE(Shown(holdout::TomorrowGiftView::Instance()));
  EXPECT_FALSE(HudShown());
  // The controller must hold the very SDKManager component that sits on its own object, so the two
  // pointers are compared for identity.
  EXPECT_EQ(gm->sDKManger.get(), gm->gameObject()->GetComponent<holdout::SDKManager>());
  // The home placement: the survivor up, the arms and the battle markers away.
  EXPECT_TRUE(gm->model->activeSelf());
  EXPECT_FALSE(gm->gunParent->activeSelf());
  EXPECT_FALSE(gm->warning_SP3->activeSelf());
  EXPECT_EQ(gm->cameraParent->transform().localPosition, (engine::vec3{0, 1, 6}));
  EXPECT_EQ(gm->player->transform().localPosition, (engine::vec3{0, 1, 6}));
  const engine::vec3 survivor = gm->model->transform().position();
  // World positions are compared within a small tolerance, while the local positions above are
  // expected to match exactly.
  EXPECT_NEAR(survivor.y, -0.4f, 1e-5f);
  EXPECT_NEAR(survivor.z, 11.67f, 1e-5f);
  // The map brings the one camera; the scene carries none of its own.
  EXPECT_EQ(engine::Camera::Main(), gm->mainCamera.get());
  // Stops the test here if the flash is missing, since the next line reaches through it.
  ASSERT_TRUE(gun->muzzleFlashSP3);
  EXPECT_FALSE(gun->muzzleFlashSP3->activeSelf());
  // Today's check-in was opened by the launch (the fixture put it away).
  EXPECT_EQ(Logged("加载关卡配置 Map_Street"), 2) << "once for the day's missions, once by the launch";
}

// Two things spare the heart on a first run, the combat guide flag and the guide overlay. The test
// removes them one after the other, and a heart is lost only when both are gone.
TEST_F(BattleController, AFirstRunRaisesTheFourFlagsAndItsTutorialBattleCostsNoHeart) {
  EXPECT_TRUE(gm->needRecruitGift);
  EXPECT_TRUE(gm->needCombatGuide);
  EXPECT_TRUE(gm->needMolotovGuide);
  EXPECT_TRUE(gm->needLandmineGuide);
  StartChapter(1);
  // Six calls are one more than the five that bring up the revive offer in an ordinary battle, so
  // a tutorial that charged hearts would be caught by the counter, by the heart icons and by the
  // offer.
  for (int i = 0; i < 6; ++i) gm->PlayerMinusHeart();
  EXPECT_EQ(gm->minusedHeart, 0);
  for (engine::GameObject* heart : BattleView::Instance()->box_Hearts->children()) EXPECT_TRUE(heart->activeSelf());
  EXPECT_FALSE(Shown(holdout::ResurrectionView::Instance()));

  // Past the tutorial flag, the overlay alone still spares the heart.
  gm->needCombatGuide = false;
  // The flag is already down at this point, so only the visible overlay can explain the counter
  // staying at 0.
  holdout::GameGuideView::Instance()->ToShow();
  gm->PlayerMinusHeart();
  EXPECT_EQ(gm->minusedHeart, 0);
  holdout::GameGuideView::Instance()->ToHide();
  gm->PlayerMinusHeart();
  EXPECT_EQ(gm->minusedHeart, 1);
  // Hearts disappear from the first child on: with one lost, child 0 is the one hidden.
  EXPECT_FALSE(BattleView::Instance()->box_Hearts->GetChild(0)->activeSelf());

  // A later start reads the save: no first-run flags.
  Relaunch();
  EXPECT_FALSE(gm->needRecruitGift || gm->needCombatGuide || gm->needMolotovGuide || gm->needLandmineGuide);
}

// Walks the whole heart count twice. The first time the fifth loss opens the revive offer, and the
// second time, with the revive spent, the same fifth loss goes to the result screen.
TEST_F(BattleController, TheLastHeartOffersTheReviveOnceThenEndsInDefeat) {
  StartPlainChapter(2);
  // Four losses leave one heart, so neither the offer nor the loss sound may have come yet.
  for (int i = 0; i < 4; ++i) gm->PlayerMinusHeart();
  EXPECT_FALSE(Shown(holdout::ResurrectionView::Instance()));
  EXPECT_EQ(SoundsPlayed(SoundManager::Lost), 0);
  gm->PlayerMinusHeart();
  EXPECT_EQ(gm->minusedHeart, 5);
  EXPECT_TRUE(Shown(holdout::ResurrectionView::Instance()));
  EXPECT_FALSE(Shown(holdout::WinView::Instance()));
  EXPECT_EQ(SoundsPlayed(SoundManager::Lost), 1);
  gm->PlayerMinusHeart();
  EXPECT_EQ(gm->minusedHeart, 5) << "no sixth heart";

  // A revive: the hearts back, the round's revive spent. Losing them all again is defeat.
  holdout::ResurrectionView::Instance()->ToHide();
  // Does by hand what a revive has to do. The counter must go back to 0, because at 5 any further
  // loss is ignored and the second defeat could never be reached.
  gm->SetIsResurrected_this_Round(true);
  for (engine::GameObject* heart : BattleView::Instance()->box_Hearts->children()) heart->SetActive(true);
  gm->minusedHeart = 0;
  gm->GameContinue();
  // The first fifth heart has already sounded once, so the second defeat is measured as a
  // difference from here.
  const int before = SoundsPlayed(SoundManager::Lost);
  // Removing the file first means that the check for it below can only pass if the defeat itself
  // wrote a save.
  std::filesystem::remove(GameDataManager::SaveFilePath());
  for (int i = 0; i < 5; ++i) gm->PlayerMinusHeart();
  EXPECT_FALSE(Shown(holdout::ResurrectionView::Instance()));
  EXPECT_TRUE(Shown(holdout::WinView::Instance()));
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_EQ(SoundsPlayed(SoundManager::Lost) - before, 2) << "the loss sounds twice on the way to defeat";
  EXPECT_TRUE(std::filesystem::exists(GameDataManager::SaveFilePath())) << "the defeat is saved";
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, 2) << "a defeat does not advance";

  // The next battle has its revive again.
  StartPlainChapter(2);
  EXPECT_FALSE(gm->IsResurrected_this_Round());
  EXPECT_EQ(gm->minusedHeart, 0);
}

TEST_F(BattleController, AWinPaysTheChapterOnceAdvancesAndSavesTheAdvanceFirst) {
  StartPlainChapter(4);
  const auto chapter = gm->currChapterConfig;
  ASSERT_TRUE(chapter && chapter->levelCoins > 0 && chapter->levelDiamond > 0);
  // Starting from 30 tells adding from overwriting: the battle's gold must end at 30 plus the
  // chapter's coins, not at the coins alone.
  ZombieRuntime::earned_Gold_SingleBattle = 30;  // kill pay earlier in the battle
  // Purse totals are read after the 30 was set. The win may add only the chapter's coins to them,
  // so the battle's running gold is a tally for display and is not paid out again here.
  const int gold = GameDataManager::Gold(), diamond = GameDataManager::Diamond();
  const int won = GameDataManager::gameSave.passChapterCount;
  gm->GameOver_Win();
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, 5);
  EXPECT_EQ(GameDataManager::Gold(), gold + chapter->levelCoins);
  EXPECT_EQ(GameDataManager::Diamond(), diamond + chapter->levelDiamond);
  EXPECT_EQ(ZombieRuntime::earned_Gold_SingleBattle, 30 + chapter->levelCoins);
  EXPECT_EQ(ZombieRuntime::earned_Diamond_SingleBattle, chapter->levelDiamond);
  EXPECT_EQ(GameDataManager::gameSave.passChapterCount, won + 1);
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_TRUE(gm->HaveDrop);
  EXPECT_TRUE(Shown(holdout::WinView::Instance()));
  EXPECT_EQ(SoundsPlayed(SoundManager::Win), 1);
  // Compares the pointer, not the fields: saving the advance to chapter 5 must not swap the loaded
  // row while the result screen is up.
  EXPECT_EQ(gm->currChapterConfig, chapter) << "the chapter just won stays loaded until the next one";
  EXPECT_EQ(Logged("钻石" + std::to_string(chapter->levelDiamond)), 1);

  // A second call in the same battle pays nothing more.
  gm->GameOver_Win();
  // A repeated win would show here as level 6, so the guard has to cover the advance as well as
  // the pay.
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, 5);
  EXPECT_EQ(GameDataManager::Gold(), gold + chapter->levelCoins);
  EXPECT_EQ(GameDataManager::Diamond(), diamond + chapter->levelDiamond);

  // The next battle starts the counters afresh and may win again.
  StartPlainChapter(5);
  // Were the counter not cleared, it would still hold the 30 and the coins of chapter 4.
  EXPECT_EQ(ZombieRuntime::earned_Gold_SingleBattle, 0);
  gm->GameOver_Win();
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, 6);
}

// Runs each case from a save that owns a single gun, then checks the four unlockable guns by name
// and the size of the list.
TEST_F(BattleController, FourChaptersUnlockAGunAndNoOtherDoes) {
  struct Case {
    int won;          // the chapter won
    const char* gun;  // unlocked by it, or none
  };
  // The chapters beside the unlocking ones are there to catch a count that is off by one: 9 gives
  // the SCAR, while 8 and 10 must give nothing.
  const Case cases[] = {{9, "SCAR"},   {14, "USP"},   {99, "M870"},   {149, "MG3"},   {1, nullptr},  {8, nullptr},
                        {10, nullptr}, {15, nullptr}, {100, nullptr}, {150, nullptr}, {239, nullptr}};
  const char* unlockable[] = {"SCAR", "USP", "M870", "MG3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.won);
    auto& guns = GameDataManager::gameSave.myGunsID;
    // The list is reset in every round, or a gun unlocked by an earlier case would still be owned
    // in the next one. The reference goes straight to the save, so the assignment changes what the
    // game reads.
    guns = {Gun("R1895")};
    StartPlainChapter(c.won);
    gm->GameOver_Win();
    // The null test must come first, because building a std::string from a null pointer is
    // undefined. For chapter 9 the right side is true for SCAR and false for the other three.
    for (const char* name : unlockable) EXPECT_EQ(Owns(Gun(name)), c.gun && std::string(c.gun) == name) << name;
    // Catches what the names above cannot: a gun outside the four, or the same gun added twice.
    EXPECT_EQ(guns.size(), c.gun ? 2u : 1u);
  }
}

// The game counts as paused at home too, so the pause flag alone cannot decide whether to resume.
// The test calls GameContinue at home, in a running battle, after a pause and at home again.
TEST_F(BattleController, GameContinueActsOnlyOnAPausedBattle) {
  ZombieManager* zm = ZombieManager::Instance();
  // At home: nothing.
  gm->GameContinue();
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_FALSE(zm->IsSpawning());

  StartPlainChapter(2);
  EXPECT_FALSE(gm->isGamePaused());
  EXPECT_TRUE(zm->IsSpawning());
  // Keeps the handle of the wave routine, so that a restarted or doubled routine shows up as a
  // different handle even though spawning would look the same.
  const auto routine = zm->cor_Loop_Generate_Zombie;
  gm->GameContinue();
  EXPECT_EQ(zm->cor_Loop_Generate_Zombie, routine) << "a running battle keeps its one wave routine";

  gm->PauseGame();
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_FALSE(zm->IsSpawning());
  gm->GameContinue();
  EXPECT_FALSE(gm->isGamePaused());
  EXPECT_TRUE(zm->IsSpawning());
  const auto resumed = zm->cor_Loop_Generate_Zombie;
  gm->GameContinue();
  EXPECT_EQ(zm->cor_Loop_Generate_Zombie, resumed) << "a second resume starts no second routine";

  gm->BackToHomeView();
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_FALSE(zm->IsSpawning());
  gm->GameContinue();
  EXPECT_TRUE(gm->isGamePaused()) << "home again: still nothing";
}

TEST_F(BattleController, PauseHaltsTheZombiesAndResumeWalksThemOn) {
  StartPlainChapter(2);
  ZombieManager* zm = ZombieManager::Instance();
  // One wave of two in place of the chapter's: the first wave is already out.
  const size_t before = zm->LiveZombies().size();
  // The swapped list holds one wave of two zombies, and the count goes back to 0 so that this wave
  // is the next to come out.
  zm->waves = {{10101, 10101}};
  zm->waveCount = 0;
  // Pausing stops the wave routine and resuming starts it again, which brings the new wave out
  // without any time being stepped.
  gm->PauseGame();
  gm->GameContinue();
  ASSERT_EQ(zm->LiveZombies().size(), before + 2) << "resuming spawns the next wave at once";
  EXPECT_EQ(zm->waveCount, 1);
  // The walk flag is checked only after two seconds of play, not at the moment of spawning.
  StepSeconds(2.0);
  for (ZombieRuntime* z : zm->LiveZombies()) EXPECT_TRUE(z->canWalk);
  // Read directly before the pause with no step between, so the position can be compared exactly
  // after the paused second.
  const engine::vec3 at = zm->LiveZombies()[0]->transform().position();
  gm->PauseGame();
  for (ZombieRuntime* z : zm->LiveZombies()) EXPECT_FALSE(z->canWalk);
  StepSeconds(1.0);
  EXPECT_EQ(zm->LiveZombies()[0]->transform().position(), at) << "a paused zombie stands";
  gm->GameContinue();
  // No step comes before this check: resuming must set the zombies walking itself, not leave it to
  // a later frame.
  for (ZombieRuntime* z : zm->LiveZombies()) EXPECT_TRUE(z->canWalk);

  // Going home clears the field.
  gm->BackToHomeView();
  // The list must be empty at once, while the objects are looked up after one more step. That
  // search includes inactive ones, so a zombie that was merely hidden would still be found.
  EXPECT_TRUE(zm->LiveZombies().empty());
  Step();
  EXPECT_EQ(world().FindIncludingInactive("Zombie_Worker(Clone)"), nullptr);
}

TEST_F(BattleController, BackTwiceWithinTwoSecondsQuitsAtHomeAndInABattleOpensTheSettings) {
  Back();
  EXPECT_TRUE(gm->exit_IsTiming);
  EXPECT_EQ(Logged("再按退出！"), 1);
  StepSeconds(3.0);
  EXPECT_FALSE(gm->exit_IsTiming) << "the window closes after 2 s";
  Back();
  EXPECT_FALSE(world().quitRequested()) << "3 s apart only arms the window again";
  EXPECT_EQ(Logged("再按退出！"), 2);
  // The second press, 3 s after the first, opened a new window of 2 s. The third comes 1.5 s
  // later, inside it, and quits.
  StepSeconds(1.5);
  Back();
  EXPECT_TRUE(world().quitRequested());
}

// Presses back twice with no wait between, which at home would quit. In a battle the first press
// must not even start the exit window.
TEST_F(BattleController, BackInABattlePausesAndOpensTheSettingsPanel) {
  StartPlainChapter(2);
  Back();
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_TRUE(Shown(holdout::SettingView::Instance()));
  EXPECT_FALSE(gm->exit_IsTiming);
  Back();
  EXPECT_FALSE(world().quitRequested()) << "in a battle the back key never quits";
}

// A battle hands its freed heap pages back when the next battle is set up or on
// leaving for home, and a win at once as well (a defeat's zombies stay behind its
// result screen until the next set-up; a win's last corpses outlive it by seconds).
TEST_F(BattleController, ABattleReleasesItsFreedMemoryWhenItsZombiesAreGone) {
  // One way for a battle to end, with the number of memory releases expected after it.
  struct Case {
    const char* name;
    std::function<void()> end;
    // Both counts are measured from just before the end. The second includes the first, so 1 and 2
    // for a win mean one release at the end and one more at the set-up.
    int releasedAtTheEnd;
    int releasedBySetUp;  // in all, once the next battle is set up
  };
  const Case cases[] = {
      {"won", [this] { gm->GameOver_Win(); }, 1, 2},
      {"left for home", [this] { gm->BackToHomeView(); }, 1, 1},
      {"lost",
       [this] {
         // With the revive already spent, the fifth heart leads straight to the result screen
         // instead of the offer.
         gm->SetIsResurrected_this_Round(true);
         for (int i = 0; i < 5; ++i) gm->PlayerMinusHeart();
         // Inside the lambda a failed ASSERT returns from the lambda only, so the checks after the
         // call to end still run.
         ASSERT_TRUE(Shown(holdout::WinView::Instance()));
       },
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartPlainChapter(2);
    ZombieManager* zm = ZombieManager::Instance();
    // Waits up to 30 s and stops at the first zombie. Without one on the field there would be
    // nothing to clear, and the counts below would test nothing.
    for (int s = 0; s < 30 && zm->LiveZombies().empty(); ++s) StepSeconds(1);
    ASSERT_FALSE(zm->LiveZombies().empty());
    // The release counter runs on through all three cases, so each one compares against its own
    // starting value.
    const int before = engine::FreedMemoryReleases();
    c.end();
    EXPECT_EQ(engine::FreedMemoryReleases() - before, c.releasedAtTheEnd);
    // Loading the chapter's config is the step that clears the old field. The zombies a defeat
    // left standing go here, before any map is loaded.
    gm->LoadChapterConfig();
    EXPECT_TRUE(zm->LiveZombies().empty());
    EXPECT_EQ(engine::FreedMemoryReleases() - before, c.releasedBySetUp) << "setting up the next battle";
    // Loads and trips home with no battle in between have nothing to give back.
    gm->LoadChapterConfig();
    gm->BackToHomeView();
    EXPECT_EQ(engine::FreedMemoryReleases() - before, c.releasedBySetUp);
  }
}

TEST_F(BattleController, TheSameMapIsReusedAndAnotherOneRebuilt) {
  StartPlainChapter(1);
  // Held as an ObjectRef because it turns false once its object is destroyed. The test uses this
  // below to tell a kept map from a rebuilt one without searching by name.
  const engine::ObjectRef street = gm->gameScene;
  ASSERT_TRUE(street);
  gm->BackToHomeView();
  StartPlainChapter(2);  // also on Map_Street
  // Both chapters name the same map, so the object itself must survive the trip home, not just be
  // replaced by an equal one.
  EXPECT_EQ(gm->gameScene, street);
  EXPECT_TRUE(street);

  StartPlainChapter(6);  // Map_Yard
  EXPECT_FALSE(street) << "the street map is gone";
  ASSERT_TRUE(gm->gameScene);
  EXPECT_EQ(gm->scene_Name, "Map_Yard");
  EXPECT_EQ(gm->gameScene->name(), "Map_Yard(Clone)");
  EXPECT_EQ(gm->cameraParent->transform().localPosition, gm->battleScene_Camera_Pos);
  // The old map took its camera with it, so the main camera and the controller's reference must
  // both have moved to the new map's.
  EXPECT_EQ(engine::Camera::Main(), gm->mainCamera.get()) << "the new map's camera draws";
  EXPECT_TRUE(gm->warning_SP3) << "the warning marker is the new map's";
  EXPECT_TRUE(gm->warning_SP3->activeSelf());
  // The persistent objects outlive the map change.
  EXPECT_TRUE(gm->player);
  EXPECT_TRUE(holdout::UIManager::Instance());
  EXPECT_TRUE(holdout::UIManager::Instance()->eventSystem);
  // The search covers inactive objects, which rules out an old map that was only switched off.
  EXPECT_EQ(world().FindIncludingInactive("Map_Street(Clone)"), nullptr);
}

TEST_F(BattleController, AChapterBeyondTheTablePlaysItsLastRow) {
  const auto& chapters = ConfigManager::Instance().chapterDic;
  // Five past the number of chapters, so the save names a chapter that has no row.
  GameDataManager::gameSave.currPushLevel = static_cast<int>(chapters.size()) + 5;
  gm->LoadChapterConfig();
  ASSERT_TRUE(gm->currChapterConfig);
  EXPECT_EQ(gm->currChapterConfig, chapters.ValueAt(chapters.size() - 1));
  // The launch of a new save raises this flag, so it is lowered to start an ordinary battle and
  // not the tutorial.
  gm->needCombatGuide = false;
  gm->LoadScene(false);
  EXPECT_TRUE(HudShown());
}

TEST_F(BattleController, TheFirstChapterSelectsTheFirstGunAfterSwitching) {
  // The gun in hand is the one the gun state already named; the selection changes after.
  GameDataManager::gameSave.myGunsID.push_back(Gun("AK47"));
  // The gun in hand and the saved selection both start as the AK47. After the start they must
  // differ: the hand still holds the AK47 while the save names 130100.
  gun->gunID = Gun("AK47");
  GameDataManager::gameSave.selectedGunId = Gun("AK47");
  StartChapter(1);
  EXPECT_EQ(gun->gunConfig->id, Gun("AK47"));
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, 130100);
  EXPECT_EQ(Logged("换枪测试11111130100"), 1);

  // Other chapters leave the selection alone.
  GameDataManager::gameSave.selectedGunId = Gun("AK47");
  gm->BackToHomeView();
  StartPlainChapter(2);
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, Gun("AK47"));

  // A player who upgraded the first gun keeps the upgraded level selected.
  gm->BackToHomeView();
  // With 130101 owned in place of 130100, chapter 1 has to look up the level the player has and
  // cannot simply write the base id.
  GameDataManager::UpgradeGun(130100, 130101);
  StartChapter(1);
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, 130101);
}

TEST_F(BattleController, ATrialRowWithAGunStartsPausedUnderTheOfferAndOneWithoutRunning) {
  const auto& trials = ConfigManager::Instance().TryGunconfigs;
  ASSERT_GE(trials.size(), 3u);
  // The trial row for a chapter is at its number less one: chapter 2 reads row 1, whose gun id of
  // 0 means no offer, and chapter 3 reads row 2, which has a gun. The asserts pin the table to
  // what the test assumes.
  ASSERT_EQ(trials[1]->GunId, 0);
  ASSERT_NE(trials[2]->GunId, 0);
  StartPlainChapter(2);
  EXPECT_FALSE(gm->isGamePaused());
  EXPECT_FALSE(Shown(holdout::TryGunView::Instance()));
  gm->BackToHomeView();
  StartPlainChapter(3);
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_TRUE(Shown(holdout::TryGunView::Instance()));
  // The battle is fully set up beneath the offer, so the HUD is already showing although the game
  // is paused.
  EXPECT_TRUE(HudShown());
}

TEST_F(BattleController, StartingABattleResetsItAndGoingHomeUndoesIt) {
  StartPlainChapter(2);
  // From here to the trip home each value is moved off its starting state, so that the checks
  // after the second start prove a reset and not an untouched default.
  gm->PlayerMinusHeart();
  ZombieRuntime::KilNum = 7;
  gm->SetIsResurrected_this_Round(true);
  BattleView::Instance()->img_FrontSight->gameObject()->rectTransform()->SetAnchoredPosition({50, 60});
  gm->BackToHomeView();
  EXPECT_FALSE(HudShown());
  EXPECT_TRUE(Shown(holdout::HomeView::Instance()));
  EXPECT_TRUE(Shown(holdout::TomorrowGiftView::Instance()));
  EXPECT_FALSE(gm->gunParent->activeSelf());
  EXPECT_TRUE(gm->model->activeSelf());
  EXPECT_FALSE(gm->needCombatGuide);
  // The last child is drawn over its siblings, so the currency bar has to be the final one in the
  // list.
  EXPECT_EQ(holdout::UIManager::Instance()->gameObject()->children().back(),
            holdout::CurrencyView::Instance()->gameObject())
      << "the currency bar is brought to the front";

  StartPlainChapter(2);
  EXPECT_EQ(gm->minusedHeart, 0);
  for (engine::GameObject* heart : BattleView::Instance()->box_Hearts->children()) EXPECT_TRUE(heart->activeSelf());
  EXPECT_EQ(ZombieRuntime::KilNum, 0);
  EXPECT_FALSE(gm->IsResurrected_this_Round());
  EXPECT_EQ(BattleView::Instance()->img_FrontSight->gameObject()->rectTransform()->anchoredPosition,
            (engine::vec2{0, 0}));
  EXPECT_FALSE(Shown(holdout::HomeView::Instance()));
  EXPECT_FALSE(Shown(holdout::TomorrowGiftView::Instance()));
  EXPECT_TRUE(gm->gunParent->activeSelf());
  EXPECT_FALSE(gm->model->activeSelf());
  EXPECT_EQ(BattleView::Instance()->txt_Wave->text(), "Wave 1/" + std::to_string(gm->currChapterConfig->totalWave))
      << "the first wave comes out as the battle starts";
}

TEST_F(BattleController, TheBattleResetTakesBackTheBattlesLoans) {
  StartPlainChapter(2);
  // The extra grenade stands for the one picked up. With n in stock after this line the reset must
  // leave n - 1, because the flag below marks one as not the player's to keep.
  GameDataManager::AddCombatItem(holdout::ECombatItemType::Grenade, 1);
  const int grenades = GameDataManager::GetCombatItem(holdout::ECombatItemType::Grenade)->count;
  gm->ReduceOneBoom = true;  // a grenade picked up and not thrown
  gm->isSwitchGun = true;    // a lent gun in hand
  gm->isStartBuffer = true;
  gm->isTryGun = true;
  gun->gunDataDic[Gun("AK47")] = 3;
  gun->isFastReload = true;
  // The saved choice and the gun in hand are made to differ, so the reset can be seen to go back
  // to the saved one.
  GameDataManager::gameSave.selectedGunId = Gun("R1895");
  gun->gunID = Gun("Minigun");
  BattleView::Instance()->img_power1->gameObject()->SetActive(true);
  // A started buff gives the reset something to clear. The flag for fast reload is set separately,
  // as it must be cleared along with the list.
  auto buff = std::make_shared<holdout::Buff_Base>();
  buff->duration = 10;
  buff->EffectStart();
  holdout::BuffManager::Instance().usedFastReload = true;

  // Called directly, with no new battle started, so everything checked below is the work of this
  // one method.
  gm->ResetData_SingleBattle();
  EXPECT_EQ(GameDataManager::GetCombatItem(holdout::ECombatItemType::Grenade)->count, grenades - 1);
  EXPECT_FALSE(gm->ReduceOneBoom);
  EXPECT_EQ(gun->gunID, Gun("R1895"));
  EXPECT_FALSE(gm->isStartBuffer);
  EXPECT_FALSE(BattleView::Instance()->img_power1->gameObject()->activeSelf()) << "the pies are cleaned";
  EXPECT_FALSE(gm->isTryGun);
  EXPECT_FALSE(gun->isFastReload);
  EXPECT_TRUE(gun->gunDataDic.empty());
  EXPECT_TRUE(holdout::BuffManager::Instance().buffArray.empty());
  EXPECT_FALSE(holdout::BuffManager::Instance().usedFastReload);
  EXPECT_TRUE(gm->isSwitchGun) << "once set it stays set";
}

// The rule under test is ownership of the pause: coming back may undo only the pause that losing
// focus made, and any other pause stays until its own cause is gone.
TEST_F(BattleController, FocusRegainedResumesOnlyThePauseThatFocusLossMade) {
  StartPlainChapter(2);
  // The settings panel paused the battle; losing and regaining focus leaves it paused.
  Back();
  ASSERT_TRUE(gm->isGamePaused());
  // Queued events are handled by the next step, so the loss and the return each get a step of
  // their own.
  world().input().QueueAppEvent(engine::AppEvent::FocusLost);
  Step();
  world().input().QueueAppEvent(engine::AppEvent::FocusGained);
  Step();
  EXPECT_TRUE(gm->isGamePaused()) << "the settings panel is still up";

  // A running battle: focus loss and going to the background pause it, coming back resumes it.
  holdout::SettingView::Instance()->ToHide();
  gm->GameContinue();
  ASSERT_FALSE(gm->isGamePaused());
  world().input().QueueAppEvent(engine::AppEvent::FocusLost);
  // The second event finds the battle already paused by the first. It must not take that for
  // somebody else's pause, or coming back would leave the battle standing.
  world().input().QueueAppEvent(engine::AppEvent::Background);
  Step();
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_FALSE(ZombieManager::Instance()->IsSpawning());
  world().input().QueueAppEvent(engine::AppEvent::Foreground);
  world().input().QueueAppEvent(engine::AppEvent::FocusGained);
  Step();
  EXPECT_FALSE(gm->isGamePaused()) << "resumed between waves too, with no zombie on the field";
  EXPECT_TRUE(ZombieManager::Instance()->IsSpawning());

  // While hidden, a pause of its own (a video asked for) is not undone by coming back.
  world().input().QueueAppEvent(engine::AppEvent::FocusLost);
  Step();
  gm->GameContinue();  // something resumed it while hidden
  // The resume and this new pause both happen while the app is hidden. The battle is paused again,
  // as after the focus loss, but the pause now belongs to someone else and must survive the
  // return.
  gm->PauseGame();     // and something else paused it again
  world().input().QueueAppEvent(engine::AppEvent::FocusGained);
  Step();
  EXPECT_TRUE(gm->isGamePaused());

  // At home nothing resumes.
  gm->BackToHomeView();
  world().input().QueueAppEvent(engine::AppEvent::FocusLost);
  Step();
  world().input().QueueAppEvent(engine::AppEvent::FocusGained);
  Step();
  EXPECT_TRUE(gm->isGamePaused());
}

TEST_F(BattleController, VibrationFollowsThePlayersSetting) {
  GameDataManager::gameSave.openVibrate = true;
  gm->vibrateShort();
  // The form with three arguments must reach the platform as well, even when all of them are
  // empty.
  gm->vibrateShort({}, {}, {});
  ASSERT_EQ(platform.vibrations().size(), 2u);
  EXPECT_EQ(platform.vibrations()[0].milliseconds, holdout::Vibration::kShortMilliseconds);
  GameDataManager::gameSave.openVibrate = false;
  gm->vibrateShort();
  gm->vibrateLong();
  // Still the two from before: the setting silences the short and the long vibration alike.
  EXPECT_EQ(platform.vibrations().size(), 2u);
}

TEST_F(BattleController, AMapThatCannotBeBuiltStopsTheLoadWithItsName) {
  // Works on a copy, because the loaded row is shared with the config table and renaming its map
  // there would change chapter 1 itself.
  auto chapter = std::make_shared<holdout::ChapterConfig>(*gm->currChapterConfig);
  chapter->scene = "Map_Nowhere";
  gm->currChapterConfig = chapter;
  // The launch has already built a map, so the flag is raised again to make this load try to build
  // one.
  gm->needSetScene = true;
  try {
    gm->LoadScene(true);
    // Reached only when nothing was thrown. ADD_FAILURE records this without throwing, so the
    // check after the block still runs.
    ADD_FAILURE() << "the load went on without its map";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Prefabs/Maps/Map_Nowhere"), std::string::npos) << e.what();
  }
  // The flag may be lowered only after a map has been built. Cleared too early, the next load
  // would skip the building and run without a map.
  EXPECT_TRUE(gm->needSetScene) << "the next load tries again";
}

TEST_F(BattleController, TheDumpShowsTheBattle) {
  StartPlainChapter(2);
  const auto& sections = world().dumpSections();
  // The lookup below throws on a missing key, so the section's presence is settled first.
  ASSERT_TRUE(sections.count("battle"));
  // A section is stored as a function and builds its values when called, so the dump shows the
  // battle as it is now and not as it was when the section was registered.
  const auto j = sections.at("battle")();
  EXPECT_EQ(j["scene"], "Map_Street");
  EXPECT_EQ(j["chapter"], 2);
  EXPECT_EQ(j["paused"], false);
  // Compared with the controller's live fields instead of fixed numbers, so a retuned camera does
  // not break the test.
  EXPECT_EQ(j["camera"]["pivotYaw"], gm->cameraParentRot_Y);
  EXPECT_EQ(j["camera"]["cameraPitch"], gm->battleScene_Camera_Rot_X);
  EXPECT_EQ(j["gun"]["model"], gun->gunConfig->modelName);
}

}  // namespace
