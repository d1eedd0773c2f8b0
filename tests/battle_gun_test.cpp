// The gun in hand: each family's states, rig position and spread, the reload timings
// (forced, asked for), clips remembered across switches within a battle, the
// fast-reload freeze, temporary guns and the HUD texts.
#include <cmath>

#include "battle_fixture.h"
#include "engine/core/world.h"

namespace {

using holdout::BattleView;
using holdout::ConfigManager;
using holdout::EGunType;
using holdout::GameDataManager;

// Looks a family up by name and returns the id of its first entry. An unknown name or an empty
// family gives 0 instead of a null dereference, so a misspelt name shows up later as a failed
// switch or comparison.
int Gun(const char* name) {
  const auto* family = ConfigManager::Instance().GetGunConfigArrayByName(name);
  return family && !family->empty() ? family->front()->id : 0;
}

// Every test here starts in chapter 2 with the guides off and the HUD up. Tests change guns by
// writing gunID and then calling SwitchGun, since the config, model and clip follow on that call
// and not on the assignment.
class GunState : public holdout::testing::BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    StartPlainChapter(2);
  }
  void SwitchTo(int id) {
    gun->gunID = id;
    gun->SwitchGun();
  }
  void SwitchTo(const char* name) { SwitchTo(Gun(name)); }
  // Gives the gun in hand `left` cartridges, as shots would, by way of its remembered
  // clip: away to another gun, the memory set, and back.
  void SetClip(int left) {
    // The id is kept first because SwitchTo overwrites gunID. The detour has to be a different
    // gun: with the R1895 in hand it goes by way of the M1911, with any other gun by way of the
    // R1895.
    const int id = gun->gunID;
    SwitchTo(id == Gun("R1895") ? "M1911" : "R1895");
    gun->gunDataDic[id] = left;
    gun->gunID = id;
    gun->SwitchGun();
  }
  void EmptyClip() { SetClip(0); }
  // Seconds of game time until the running reload ends.
  double TimeReload() {
    const double start = world().time();
    // The cap of 600 steps keeps a reload that never ends from hanging the test. With no reload
    // running the result is 0, so callers take a Step first to let the reload begin.
    for (int i = 0; i < 600 && gun->isReloading; ++i) Step();
    return world().time() - start;
  }
  std::string AmmoText() { return BattleView::Instance()->txt_CurrAmmo->text(); }
  std::string MaxText() { return BattleView::Instance()->txt_MaxAmmo->text(); }
};

// Walks one gun per row through the switch, a forced reload and a requested one. The expected
// speeds come from the table's changeClip, so retuning a reload time in the data does not break
// the test, while a new animation length does.
TEST_F(GunState, EachFamilyHasItsStatesRigPositionSpreadAndReloadTimes) {
  struct Case {
    const char* gun;
    EGunType type;
    const char* idle;
    const char* reload;
    float clipLength;
    float accuracy;
    // A pointer to the GameManager field that holds this family's rig position. It is read through
    // gm when compared, so the row follows the scene's value and not a copied one.
    engine::vec3 holdout::GameManager::*rig;
  };
  const Case cases[] = {
      {"R1895", EGunType::HandGun, "Character_Handgun_Idle", "Character_Handgun_Reload", 1.6f, 0.f,
       &holdout::GameManager::handGun_LocalPos},
      {"AK47", EGunType::Auto, "Character_Auto_Idle", "Character_Auto_Reload", 2.0f, 0.f,
       &holdout::GameManager::auto_LocalPos},
      {"M870", EGunType::ShotGun, "Character_Shotgun_Idle", "Character_Shotgun_Reload", 1.0f, 20.f,
       &holdout::GameManager::shotgun_LocalPos},
      {"UMP45", EGunType::SubMachineGun, "Character_SubMachineGun_Idle", "Character_SubMachineGun_Reload", 2.0f, 0.f,
       &holdout::GameManager::submachaine_LocalPos},
      {"MG3", EGunType::Auto, "Character_Auto_Idle", "Character_Auto_Reload", 2.0f, 0.f,
       &holdout::GameManager::auto_LocalPos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gun);
    SwitchTo(c.gun);
    ASSERT_TRUE(gun->gunConfig);
    // In seconds: the gun's own reload field holds the same value times 1000. Speed is clip length
    // over this time, so a 2.0 s clip on a gun that reloads in 2.0 s plays at speed 1.
    const float changeClip = gun->gunConfig->changeClip;
    EXPECT_EQ(gun->gunConfig->gunType, c.type);
    EXPECT_EQ(gun->clipName_Idle, c.idle);
    EXPECT_EQ(gun->clipName_Reload, c.reload);
    EXPECT_EQ(gun->animator->currentState(), c.idle);
    EXPECT_EQ(gun->accuracy, c.accuracy);
    EXPECT_EQ(gm->gunParent->transform().localPosition, gm->*c.rig);
    EXPECT_FLOAT_EQ(gun->animator_Reload_Speed, c.clipLength / changeClip);
    EXPECT_FLOAT_EQ(gun->animation_Reload_Time, changeClip * 1000.f);
    // Only the gun's own model shows.
    ASSERT_TRUE(gun->gunModelSP3);
    EXPECT_EQ(gun->gunModelSP3->name(), gun->gunConfig->modelName);
    // Counts the active children of the gun holder. One left on from the previous row would make
    // this 2.
    int shown = 0;
    for (engine::GameObject* m : gun->gunGo->children()) shown += m->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(MaxText(), std::to_string(gun->gunConfig->MaxAmmo));
    EXPECT_EQ(gun->muzzleFlashSP3->parent(), gun->gunModelSP3.get()) << "the flash rides the gun's muzzle";

    // Forced by an empty clip: the whole changeClip at the family's speed.
    EmptyClip();
    EXPECT_EQ(AmmoText(), "0");
    EXPECT_TRUE(gun->needReloading);
    // The empty clip only raises needReloading; the reload itself begins in the next frame's
    // update, so checking isReloading before this step would fail.
    Step();
    ASSERT_TRUE(gun->isReloading);
    EXPECT_FLOAT_EQ(gun->animator->speed, c.clipLength / changeClip);
    EXPECT_EQ(gun->animator->currentState(), c.reload);
    EXPECT_TRUE(BattleView::Instance()->ReloadPerfab->activeSelf());
    // The reload began in the step before the clock started and ends on a frame, so the measured
    // time can be off by part of a frame; 1.5 / 60 allows 25 ms.
    EXPECT_NEAR(TimeReload(), changeClip, 1.5 / 60);
    EXPECT_EQ(gun->CurrAmmo(), gun->gunConfig->MaxAmmo);
    EXPECT_EQ(AmmoText(), std::to_string(gun->gunConfig->MaxAmmo));
    EXPECT_FALSE(BattleView::Instance()->ReloadPerfab->activeSelf());

    // Asked for by the player, with a full clip: half the time, a fifth faster.
    gun->Reload(true);
    Step();
    ASSERT_TRUE(gun->isReloading);
    // Animation speed and reload length are changed separately. With a 2.0 s clip and a 2.0 s
    // reload the speed goes from 1 to 1.2, while the reload drops from 2.0 s to 1.0 s.
    EXPECT_FLOAT_EQ(gun->animator->speed, c.clipLength / changeClip * 1.2f);
    EXPECT_NEAR(TimeReload(), changeClip / 2, 1.5 / 60);
    EXPECT_FLOAT_EQ(gun->animation_Reload_Time, changeClip * 1000.f) << "the next reload is whole again";
    EXPECT_FALSE(gun->isSelfReloud);
  }
}

// A request made while a reload runs neither restarts nor shortens it, but its fast mark stays set
// until a later reload uses it up.
TEST_F(GunState, APlayersRequestDuringAReloadMakesTheNextReloadTheFastOne) {
  SwitchTo("AK47");
  EmptyClip();
  Step();
  ASSERT_TRUE(gun->isReloading);
  gun->Reload(true);
  EXPECT_FALSE(gun->needReloading) << "no second reload is queued";
  EXPECT_NEAR(TimeReload(), 2.0, 1.5 / 60) << "the running reload keeps its length";
  // This reload is forced by the empty clip, yet it takes 1.0 s and not 2.0 s because of the
  // earlier request. EmptyClip switches guns twice, so the mark must outlive a switch as well.
  EmptyClip();
  Step();
  EXPECT_NEAR(TimeReload(), 1.0, 1.5 / 60);
}

TEST_F(GunState, ClipsAreRememberedAcrossSwitchesWithinABattle) {
  SwitchTo("AK47");
  SetClip(3);
  ASSERT_EQ(gun->CurrAmmo(), 3);
  SwitchTo("M870");
  EXPECT_EQ(gun->CurrAmmo(), gun->gunConfig->MaxAmmo) << "a gun used for the first time comes full";
  SwitchTo("AK47");
  EXPECT_EQ(gun->CurrAmmo(), 3);
  EXPECT_EQ(AmmoText(), "3");
  EXPECT_FALSE(gun->needReloading);

  // A gun that left the hand empty reloads when it comes back; a switch cancels a reload.
  EmptyClip();
  Step();
  ASSERT_TRUE(gun->isReloading);
  SwitchTo("M870");
  EXPECT_FALSE(gun->isReloading);
  EXPECT_FALSE(BattleView::Instance()->ReloadPerfab->activeSelf());
  // Longer than the AK47's 2.0 s reload, so a reload still running in the background would have
  // filled the remembered clip by now.
  StepSeconds(2.5);
  EXPECT_EQ(gun->gunDataDic[Gun("AK47")], 0) << "the cancelled reload filled nothing";
  SwitchTo("AK47");
  EXPECT_TRUE(gun->needReloading);
  Step();
  EXPECT_TRUE(gun->isReloading);

  // A new battle forgets the clips: every gun comes full.
  gm->BackToHomeView();
  StartPlainChapter(2);
  SwitchTo("AK47");
  EXPECT_EQ(gun->CurrAmmo(), gun->gunConfig->MaxAmmo);
}

TEST_F(GunState, TheFastReloadBuffFreezesTheClip) {
  SwitchTo("AK47");
  SetClip(3);
  gun->isFastReload = true;
  gun->ResetAmmoNum();
  EXPECT_EQ(gun->CurrAmmo(), 3) << "no refill while frozen";
  // The M870 has not been held in this battle and would normally come full. While frozen it shows
  // the AK47's 3 instead, so the count belongs to the hand and not to the gun.
  SwitchTo("M870");
  EXPECT_EQ(gun->CurrAmmo(), 3) << "a switch neither refills nor restores a clip";
  EXPECT_EQ(AmmoText(), "3");
  gun->isFastReload = false;
  gun->ResetAmmoNum();
  EXPECT_EQ(gun->CurrAmmo(), gun->gunConfig->MaxAmmo);
}

TEST_F(GunState, ATemporaryGunGoesBackToTheGunHeldBefore) {
  SwitchTo("AK47");
  // The saved selection is made to differ from the gun in hand, so the check below can tell
  // whether RandomGun stored the AK47 or left the old value.
  GameDataManager::gameSave.selectedGunId = Gun("R1895");
  gun->RandomGun(Gun("Groza"));
  EXPECT_TRUE(gm->isSwitchGun);
  EXPECT_EQ(gm->NowGunId, Gun("AK47"));
  EXPECT_EQ(gun->gunConfig->id, Gun("Groza"));
  EXPECT_EQ(gun->gunModelSP3->name(), "Groza");
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, Gun("AK47")) << "the gun to return to becomes the selection";
  EXPECT_EQ(Logged("换枪测试" + std::to_string(Gun("AK47"))), 1);
  gun->SwitchGunBack();
  EXPECT_EQ(gun->gunConfig->id, Gun("AK47"));

  // From the video's mini-gun, or with a trial gun, the selection stays.
  gun->RandomGun(holdout::GunRuntime::kVideoMiniGun);
  // Set after the mini-gun is in hand, because the call that brought it was an ordinary one from
  // the AK47 and rewrote the selection. From here the R1895 must survive both later calls.
  GameDataManager::gameSave.selectedGunId = Gun("R1895");
  gun->RandomGun(Gun("PKM"));
  EXPECT_EQ(gm->NowGunId, holdout::GunRuntime::kVideoMiniGun);
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, Gun("R1895"));
  gm->isTryGun = true;
  gun->RandomGun(Gun("MP5"));
  EXPECT_EQ(GameDataManager::gameSave.selectedGunId, Gun("R1895"));

  // The battle reset puts the saved selection back in hand for the next switch.
  gm->ResetData_SingleBattle();
  EXPECT_EQ(gun->gunID, Gun("R1895"));
}

TEST_F(GunState, EveryGunInTheTableHasItsOwnModel) {
  for (const auto& [name, group] : ConfigManager::Instance().gunNameDic) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(group.empty());
    // Switches to the first entry of each name group only; other entries of the same group are not
    // tried.
    gun->gunID = group.front()->id;
    gun->SwitchGun();
    ASSERT_TRUE(gun->gunModelSP3);
    EXPECT_EQ(gun->gunModelSP3->name(), group.front()->modelName);
    EXPECT_TRUE(gun->gunModelSP3->activeSelf());
  }
}

TEST_F(GunState, TheEquipSoundPlaysOnlyWithTheHudUpAndTheFireModeLabelFollowsTheMode) {
  const std::string equip = "sound/" + gun->gunConfig->audioPrefix + "_Equip";
  // Taken as a baseline because switches during launch and battle start may already have played
  // this sound.
  const int before = SoundsPlayed(equip);
  gun->SwitchGun();
  EXPECT_EQ(SoundsPlayed(equip), before + 1);
  gm->BackToHomeView();
  gun->SwitchGun();
  EXPECT_EQ(SoundsPlayed(equip), before + 1) << "no equip sound at home";

  engine::GameObject* label = BattleView::Instance()->img_AUTOText->gameObject();
  gun->SetIsAuto(true);
  EXPECT_TRUE(gun->IsAuto());
  EXPECT_TRUE(label->activeSelf());
  gun->SetIsAuto(false);
  EXPECT_FALSE(label->activeSelf());
}

// Each gun's sounds are its own: after a switch the new gun's play, not the old one's.
TEST_F(GunState, ASwitchedGunPlaysItsOwnSounds) {
  const std::string oldPrefix = gun->gunConfig->audioPrefix;
  // Stays -1 if every group shares the current prefix, and the assertion below then stops the test
  // before a useless switch. Guns with the same prefix share a sound path, so the prefix must
  // differ, not just the id.
  int other = -1;
  std::string newPrefix;
  for (const auto& [name, group] : ConfigManager::Instance().gunNameDic)
    if (!group.empty() && group.front()->audioPrefix != oldPrefix) {
      other = group.front()->id;
      newPrefix = group.front()->audioPrefix;
      break;
    }
  ASSERT_GE(other, 0) << "every gun sounds alike";
  const int oldId = gun->gunID;
  // Switching to the gun already held still plays its equip sound, which sets the count that the
  // switch to the other gun must leave unchanged.
  gun->SwitchGun();
  const int oldEquips = SoundsPlayed("sound/" + oldPrefix + "_Equip");
  gun->gunID = other;
  gun->SwitchGun();
  EXPECT_EQ(SoundsPlayed("sound/" + newPrefix + "_Equip"), 1);
  EXPECT_EQ(SoundsPlayed("sound/" + oldPrefix + "_Equip"), oldEquips);
  gun->gunID = oldId;
  gun->SwitchGun();
  EXPECT_EQ(SoundsPlayed("sound/" + oldPrefix + "_Equip"), oldEquips + 1);
}

TEST_F(GunState, TheHoldToFireModeWantsToFireOnlyWhileThePadIsHeld) {
  // fireTimer is the world time before which no shot may come. Zero takes the interval out of the
  // way, so the first three checks depend on the mode and the aiming flag alone.
  gun->fireTimer = 0;
  EXPECT_TRUE(gun->CanFireNow()) << "by itself in the initial mode";
  gun->SetIsAuto(true);
  EXPECT_FALSE(gun->CanFireNow());
  gm->SetIsAiming(true);
  EXPECT_TRUE(gun->CanFireNow());
  // One second ahead of the clock: the mode and the held pad both allow a shot, so the timer alone
  // refuses it.
  gun->fireTimer = world().time() + 1;
  EXPECT_FALSE(gun->CanFireNow()) << "not before the fire interval has passed";
}

}  // namespace
