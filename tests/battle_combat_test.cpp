// Firing and hit resolution, zombie health and pay, the line, damage numbers and the
// spark pool, on the game's first scene with zombies placed on the sight's ray.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "battle/DropPickups.h"
#include "battle/EffHit.h"
#include "battle/Pool.h"
#include "battle/TriggerCom.h"
#include "combat_fixture.h"
#include "ui/GameGuideView.h"
#include "ui/HPHUDRender.h"
#include "ui/ResurrectionView.h"
#include "ui/WinView.h"

namespace {

using holdout::AddBlood;
using holdout::BattleView;
using holdout::ConfigManager;
using holdout::EffHit;
using holdout::EGunType;
using holdout::GameDataManager;
using holdout::HPHUDRender;
using holdout::Pool;
using holdout::ZombieManager;
using holdout::ZombieRuntime;
using holdout::testing::CombatWorld;

using Combat = CombatWorld;

// The numbers showing, in drawing order (idle ones are hidden).
std::vector<HPHUDRender*> Numbers() {
  // Inactive objects are skipped, so the size of the result is the count of numbers on screen, and
  // a number shown later stands further back in the list.
  std::vector<HPHUDRender*> out;
  for (engine::GameObject* root : engine::World::Current()->roots())
    for (HPHUDRender* n : root->GetComponentsInChildren<HPHUDRender>(false)) out.push_back(n);
  return out;
}

// The pad is not touched here. A shot does 1 damage and the health is far beyond a second of fire,
// so the health lost equals the hits and can be set against the shots.
TEST_F(Combat, TheInitialModeFiresByItselfAtAZombieAndNeverAtTheFloor) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1);
  ZombieRuntime* z = SpawnOnSight();
  z->hp = z->Maxhp = 100000;
  StepSeconds(1.0);
  // A 0.1 s interval on 60 frames a second: a shot every seventh frame.
  EXPECT_GE(Shots(), 8);
  // Sixty frames with a shot in every seventh give 8 or 9, and the bounds leave a little room
  // around that.
  EXPECT_LE(Shots(), 11);
  EXPECT_EQ(z->Maxhp - z->hp, Shots()) << "every shot hit the zombie once";

  zm->ClearAllZombie();
  const int before = Shots();
  StepSeconds(1.0);
  EXPECT_EQ(Shots(), before) << "bare floor is no target in the initial mode";
}

TEST_F(Combat, HoldToFireShootsTheFloorWhileThePadIsHeldAndNeverTheSky) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1);
  // True selects hold-to-fire, where the pad decides and even the floor is shot at. In the initial
  // mode the gun fires unasked, but not at bare floor.
  gun->SetIsAuto(true);
  StepSeconds(0.5);
  EXPECT_EQ(Shots(), 0) << "not held: no shot";
  Pointer(engine::PointerAction::Down, PadCentre());
  ASSERT_TRUE(gm->IsAiming());
  StepSeconds(1.0);
  EXPECT_GE(Shots(), 8) << "the floor takes the shots while the pad is held";
  Pointer(engine::PointerAction::Up, PadCentre());
  const int held = Shots();
  StepSeconds(0.5);
  EXPECT_EQ(Shots(), held);

  // Looking up at the sky: nothing on the ray, nothing fired.
  Cam().transform().localEulerAngles.x = -40.f;
  // The camera points 40 degrees up and the pad is held: holding is not enough, the ray must also
  // meet something.
  Pointer(engine::PointerAction::Down, PadCentre());
  StepSeconds(1.0);
  EXPECT_EQ(Shots(), held);
}

// A head shot takes one and a half times the damage with the fraction dropped: 15 gives 22.5, so
// 22, and 33 gives 49. The shotgun rows fit a seventh of the gun's damage, rounded down: 70 and 76
// both take 10, and a head shot from 70 takes 15.
TEST_F(Combat, TheDamageOfAShotByFamilyAndHeadShot) {
  struct Case {
    EGunType type;
    int damage;
    bool head;
    int taken;
  };
  const Case cases[] = {
      {EGunType::Auto, 15, false, 15},        {EGunType::Auto, 15, true, 22},     {EGunType::ShotGun, 70, false, 10},
      {EGunType::ShotGun, 70, true, 15},      {EGunType::ShotGun, 76, false, 10}, {EGunType::HandGun, 33, true, 49},
      {EGunType::SubMachineGun, 9, false, 9},
  };
  QuietBattle();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " damage " << c.damage
                                    << (c.head ? " head" : " body"));
    zm->ClearAllZombie();
    GiveGun(c.type, c.damage, 10.f);
    // A timer above zero holds the gun back. At zero it fires on the next Step, and the 10 s
    // interval keeps that to a single shot.
    gun->fireTimer = 0;
    ZombieRuntime* z = SpawnOnSight();
    z->hp = z->Maxhp = 1000;
    // Two zombies on the ray: one shot still hits only one of them, once.
    ZombieRuntime* behind = Spawn(kWorker, z->transform().position() + Cam().transform().forward() * 3.f);
    behind->hp = behind->Maxhp = 1000;
    // The figure is still rising after its spawn, so it is stood up before the head's place is
    // read for the aim.
    StandUp(z);
    AimAt(c.head ? HeadCentre(z) : z->transform().position() + engine::vec3{0.f, 1.f, 0.f});
    Step();
    EXPECT_EQ(Shots(), 1);
    EXPECT_EQ(z->Maxhp - z->hp, c.taken);
    EXPECT_EQ(behind->hp, behind->Maxhp);
    // AimAt moved the sight, and SpawnOnSight places the next case's zombie by it, so it goes back
    // to the middle.
    Sight()->rectTransform()->SetAnchoredPosition({0, 0});
  }
}

TEST_F(Combat, ADyingZombieInFrontIsSkippedForTheLivingOneBehind) {
  QuietBattle();
  GiveGun(EGunType::Auto, 10, 10.f);
  // The dying one comes first in the ray's order (it was made first).
  ZombieRuntime* dying = SpawnOnSight();
  ZombieRuntime* living = Spawn(kWorker, dying->transform().position() + Cam().transform().forward() * 2.f);
  living->hp = living->Maxhp = 100;
  // The blow kills but does not remove: the body stays on the ray for its 3 s fall. The shot has
  // to pass it and take 10 from the living zombie's 100.
  dying->AddHP(-100000, false);
  ASSERT_TRUE(dying->isPlayingDieAni);
  Step();
  EXPECT_EQ(living->hp, 90);
  EXPECT_EQ(Shots(), 1);
}

TEST_F(Combat, AHeartDropStaysWhileNoHeartIsLostAndTakingItFiresNoShot) {
  QuietBattle();
  GiveGun(EGunType::Auto, 10, 0.1f);
  const engine::vec3 at = SightPointAtHeight(1.2f);
  engine::GameObject* heart = engine::Instantiate("FX/RedHeart", nullptr);
  ASSERT_EQ(heart->name(), "RedHeart(Clone)");
  heart->transform().localPosition = at;
  heart->AddComponent<AddBlood>();
  AimAt(heart->transform().position());
  // An ObjectRef turns false once its object is destroyed, so it can still be asked when the plain
  // pointer may no longer be used.
  const engine::ObjectRef drop = heart;
  StepSeconds(0.5);
  EXPECT_TRUE(drop) << "no heart lost: the drop stays";
  EXPECT_EQ(Shots(), 0) << "a drop is never a target";

  // Hearts are lost from child 0 upwards, so two losses hide children 0 and 1. The drop lowers the
  // count to 1 and shows child 1 again, undoing the latest loss first.
  gm->PlayerMinusHeart();
  gm->PlayerMinusHeart();
  ASSERT_EQ(gm->minusedHeart, 2);
  Step(2);
  EXPECT_FALSE(drop) << "shot with hearts lost: taken";
  EXPECT_EQ(gm->minusedHeart, 1);
  EXPECT_TRUE(BattleView::Instance()->box_Hearts->GetChild(1)->activeSelf()) << "the last heart lost comes back";
  EXPECT_FALSE(BattleView::Instance()->box_Hearts->GetChild(0)->activeSelf());
  EXPECT_EQ(Shots(), 0);
}

TEST_F(Combat, AGrenadeDropAndALentGunDropAreTakenByShootingThemWithoutAShot) {
  QuietBattle();
  GiveGun(EGunType::Auto, 10, 0.1f);
  const int grenades = GameDataManager::GetCombatItem(holdout::ECombatItemType::Grenade)->count;
  engine::GameObject* box = engine::Instantiate("FX/DropGrenade", nullptr);
  ASSERT_EQ(box->name(), "DropGrenade(Clone)");
  box->transform().localPosition = SightPointAtHeight(1.2f);
  box->AddComponent<holdout::AddBoom>();
  AimAt(box->transform().position());
  const engine::ObjectRef grenadeDrop = box;
  Step(2);
  EXPECT_FALSE(grenadeDrop);
  EXPECT_TRUE(gm->ReduceOneBoom) << "taken back unless one is thrown in this battle";
  EXPECT_EQ(GameDataManager::GetCombatItem(holdout::ECombatItemType::Grenade)->count, grenades + 1);
  EXPECT_EQ(Shots(), 0);

  // The chapter's lent gun, in hand for 10 seconds.
  const auto lent = ConfigManager::Instance().GetGunBuffConfig(GameDataManager::gameSave.currPushLevel);
  ASSERT_TRUE(lent);
  // Noted before the pickup, because gun->gunID names the lent gun from then on.
  const int own = gun->gunID;
  engine::GameObject* pickup = engine::Instantiate("FX/" + lent->Model, nullptr);
  pickup->transform().localPosition = SightPointAtHeight(1.2f);
  pickup->AddComponent<holdout::AddGun>();
  AimAt(pickup->transform().position());
  const engine::ObjectRef gunDrop = pickup;
  Step(2);
  EXPECT_FALSE(gunDrop);
  EXPECT_EQ(gun->gunID, lent->GunID);
  EXPECT_TRUE(gm->isSwitchGun);
  Sight()->rectTransform()->SetAnchoredPosition({0, 0});
  // With the two frames already stepped this ends at about 9.83 s, just short of the ten; the 0.3
  // s after it reaches about 10.13 s.
  StepSeconds(9.8);
  EXPECT_EQ(gun->gunID, lent->GunID);
  StepSeconds(0.3);
  EXPECT_EQ(gun->gunID, own) << "given back 10 s after the pickup";
}

// Reloading comes in two stages: the shot that empties the clip sets needReloading, and the next
// tick turns that into isReloading. With one cartridge left neither is set.
TEST_F(Combat, TheClipEmptiesShotByShotAndReloadsAtZero) {
  QuietBattle();
  GiveGun(EGunType::HandGun, 1, 0.1f, 3);
  ZombieRuntime* z = SpawnOnSight();
  z->hp = z->Maxhp = 1000;
  while (gun->CurrAmmo() > 1) Step();
  EXPECT_FALSE(gun->isReloading);
  EXPECT_FALSE(gun->needReloading);
  while (gun->CurrAmmo() > 0) Step();
  EXPECT_TRUE(gun->needReloading);
  Step();
  EXPECT_TRUE(gun->isReloading) << "an empty clip reloads on the next tick";
  EXPECT_FALSE(BattleView::Instance()->ZombieBlood->gameObject()->activeSelf());
  const int hpBefore = z->hp;
  // The reload lasts changeClip seconds. Stopping 0.1 s short shows the gun silent almost to the
  // end; the next 0.3 s runs 0.2 s past it, enough for a gun on a 0.1 s interval to hit again.
  StepSeconds(gun->gunConfig->changeClip - 0.1);
  EXPECT_EQ(z->hp, hpBefore) << "no shot during the reload";
  StepSeconds(0.3);
  EXPECT_FALSE(gun->isReloading);
  EXPECT_LT(z->hp, hpBefore) << "firing again after the reload";
}

TEST_F(Combat, AHitShowsTheTargetBarAndTheTutorialsFirstHitEndsItsLesson) {
  QuietBattle();
  GiveGun(EGunType::Auto, 25, 10.f);
  // Flag and picture of the lesson are switched on by hand, and one hit has to clear both. The
  // same hit takes 25 of 100, which leaves the bar at 0.75.
  gm->needCombatGuide = true;
  holdout::GameGuideView* guide = holdout::GameGuideView::Instance();
  guide->img_1->gameObject()->SetActive(true);
  ZombieRuntime* z = SpawnOnSight();
  z->hp = z->Maxhp = 100;
  Step();
  EXPECT_FALSE(gm->needCombatGuide);
  EXPECT_FALSE(guide->img_1->gameObject()->activeSelf());
  auto* bar = BattleView::Instance()->ZombieBlood.get();
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(bar->value(), 0.75f);
}

TEST_F(Combat, HealthComesFromTheRowAndTheChapterInSinglePrecision) {
  QuietBattle();
  // The chapter and the zombie row are copied before they are changed, so the tables held by
  // ConfigManager keep their values.
  auto chapter = std::make_shared<holdout::ChapterConfig>(*gm->currChapterConfig);
  gm->currChapterConfig = chapter;
  auto row = std::make_shared<holdout::ZombieConfig>(*ConfigManager::Instance().GetZombieConfigByID(kWorker));
  struct Case {
    int hp;
    float x;
    int expected;
  };
  // The product is cut, not rounded: 7 x 0.5 is 3.5 and gives 3. In single precision 50 x 0.58
  // lands on 29, while 90 x 1.3 stays just under 117 and gives 116.
  for (const Case& c : {Case{100, 1.5f, 150}, Case{7, 0.5f, 3}, Case{50, 0.58f, 29}, Case{90, 1.3f, 116}}) {
    // 50 x 0.58 and 90 x 1.3 are 28 and 117 in double precision.
    chapter->xMonsterHP = c.x;
    row->HP = c.hp;
    // Built by hand so that Init gets the altered row. Health is worked out there, so both factors
    // have to be set before it runs.
    engine::GameObject* o = engine::Instantiate("Zombies/" + row->modelName, nullptr);
    auto* z = o->AddComponent<ZombieRuntime>();
    z->Init(o, row);
    EXPECT_EQ(z->Maxhp, c.expected) << c.hp << " x " << c.x;
    EXPECT_EQ(z->hp, z->Maxhp);
  }
}

// Health runs 150, 128, 113. The healing is clamped, yet its number still reads the full 40, and a
// head shot's number reads the 22 taken, not the 15 passed in.
TEST_F(Combat, AddHPClampsKillsOnceAndShowsEachHitsNumber) {
  QuietBattle();
  ZombieRuntime* z = SpawnOnSight();
  z->hp = z->Maxhp = 150;
  z->AddHP(+40, false);
  EXPECT_EQ(z->hp, 150) << "never above Maxhp";
  z->AddHP(-15, true);
  EXPECT_EQ(z->hp, 128) << "a head shot of -15 takes 22";
  z->AddHP(-15, false);
  EXPECT_EQ(z->hp, 113);
  std::vector<HPHUDRender*> numbers = Numbers();
  ASSERT_EQ(numbers.size(), 3u) << "one number per hit";
  EXPECT_EQ(numbers[1]->txt_Num->text(), "-22");
  EXPECT_EQ(numbers[1]->txt_Num->color, (engine::vec4{1, 0, 0, 1}));
  EXPECT_EQ(numbers[2]->txt_Num->text(), "-15");
  EXPECT_EQ(numbers[2]->txt_Num->color, (engine::vec4{1, 1, 1, 1}));
  EXPECT_EQ(numbers[0]->txt_Num->text(), "40");
  EXPECT_TRUE(numbers[2]->goAnimation->IsPlaying("ani_Hit"));
  // Each number stands over the zombie, 1.5 m up, where the camera shows that point,
  // the first right there; quick hits step up and aside in turn so that no two of
  // three in a row cover each other (a number is about 66 x 40 px) and read as one.
  const engine::vec3 s = Cam().WorldToScreenPoint(z->transform().position() + engine::vec3{0.f, 1.5f, 0.f});
  std::vector<engine::vec2> at;
  for (HPHUDRender* n : numbers) at.push_back(engine::ui::ScreenCenter(n->gameObject()));
  EXPECT_NEAR(at[0].x, s.x, 1.f);
  EXPECT_NEAR(at[0].y, s.y, 1.f);
  // Two numbers count as apart when their centres differ by 60 px across or 30 px in height, so a
  // thin overlap at the edges is let through.
  for (size_t i = 0; i < at.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(glm::length(at[i] - engine::vec2{s.x, s.y}), 90.f) << "still by the zombie";
    for (size_t j = 0; j < i; ++j)
      EXPECT_TRUE(std::abs(at[i].x - at[j].x) >= 60.f || std::abs(at[i].y - at[j].y) >= 30.f)
          << "number " << i << " covers number " << j;
  }

  // The first blow kills, shows the fourth number and counts the kill. The second meets a zombie
  // already dying and must change nothing, or one zombie would count twice.
  const int kills = ZombieRuntime::KilNum;
  z->AddHP(-1000, false);
  z->AddHP(-1000, false);
  EXPECT_EQ(z->hp, 0);
  EXPECT_EQ(ZombieRuntime::KilNum, kills + 1) << "killed once";
  EXPECT_EQ(Numbers().size(), 4u) << "a dying zombie shows no number";
  EXPECT_TRUE(z->animator->IsPlaying("Dead0"));
  EXPECT_TRUE(zm->LiveZombies().empty());

  // The body is held through an ObjectRef because z itself goes with the object when the fall
  // ends. The steps of 2.9 s and 0.2 s then bracket the 3 s mark.
  const engine::ObjectRef body = z->owner;
  StepSeconds(2.9);
  EXPECT_TRUE(body) << "the fall plays for 3 s";
  EXPECT_EQ(Numbers().size(), 4u);
  StepSeconds(0.2);
  EXPECT_FALSE(body);
  EXPECT_EQ(Numbers().size(), 0u) << "every number is gone 3 s after its hit";
}

// One clock runs through the test. Hits at 0 and a frame later make two numbers; one at about 2 s
// finds both in use and makes a third. At about 3.07 s the first two are idle while the third has
// almost 2 s left, and the next two hits lend the idle ones again.
TEST_F(Combat, DamageNumbersAreLentAgainInReturnOrderUnderTheScreensOverTheHud) {
  QuietBattle();
  ZombieRuntime* z = SpawnOnSight();
  z->hp = z->Maxhp = 100000;
  z->canWalk = false;
  gun->fireTimer = 1e9;  // only the hits made here
  z->AddHP(-15, false);
  // The frame between the hits makes the numbers end one after the other, which settles the order
  // in which they return.
  Step();
  z->AddHP(-15, true);
  const std::vector<HPHUDRender*> first = Numbers();
  ASSERT_EQ(first.size(), 2u);
  // Inside the battle HUD, which the UI root draws before the tutorial's view: its
  // mask covers the numbers as it covers the rest of the HUD.
  engine::GameObject* hud = BattleView::Instance()->gameObject();
  for (HPHUDRender* n : first) {
    const engine::GameObject* up = n->gameObject();
    while (up && up != hud) up = up->parent();
    EXPECT_EQ(up, hud) << "a number outside the HUD";
  }
  ASSERT_NE(holdout::GameGuideView::Instance(), nullptr);
  EXPECT_LT(hud->GetSiblingIndex(), holdout::GameGuideView::Instance()->gameObject()->GetSiblingIndex());

  StepSeconds(2.0);
  z->AddHP(-9, false);
  EXPECT_EQ(Numbers().size(), 3u) << "none idle yet: a new one";
  StepSeconds(1.05);
  EXPECT_EQ(Numbers().size(), 1u) << "the first two are hidden 3 s after their hits";
  EXPECT_EQ(HPHUDRender::IdleCount(), 2u);

  z->AddHP(-8, true);
  z->AddHP(-8, false);
  const std::vector<HPHUDRender*> now = Numbers();
  // The number from the 2 s hit still shows and now comes first; the two lent again have moved
  // behind it in the list. The head shot of -8 reads -12.
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[1], first[0]) << "the earliest hidden is lent first";
  EXPECT_EQ(now[2], first[1]) << "and drawn over the one still showing";
  EXPECT_EQ(now[1]->txt_Num->text(), "-12");
  EXPECT_EQ(now[1]->txt_Num->color, (engine::vec4{1, 0, 0, 1}));
  EXPECT_EQ(now[2]->txt_Num->text(), "-8");
  EXPECT_EQ(now[2]->txt_Num->color, (engine::vec4{1, 1, 1, 1}));
  EXPECT_TRUE(now[2]->goAnimation->IsPlaying("ani_Hit"));
  EXPECT_FLOAT_EQ(now[2]->goAnimation->time(), 0.f) << "from the clip's start";
  const engine::vec3 s = Cam().WorldToScreenPoint(z->transform().position() + engine::vec3{0.f, 1.5f, 0.f});
  EXPECT_LT(glm::length(engine::ui::ScreenCenter(now[2]->gameObject()) - engine::vec2{s.x, s.y}), 90.f)
      << "placed by the zombie again";

  // The third number reaches its own 3 s during this stretch, while the two lent again are 2.9 s
  // old and remain.
  StepSeconds(2.9);
  EXPECT_EQ(Numbers().size(), 2u) << "a lent number lives its own 3 s";
  StepSeconds(0.2);
  EXPECT_TRUE(Numbers().empty());
  EXPECT_EQ(HPHUDRender::IdleCount(), 3u) << "each went back once";
}

TEST_F(Combat, AKillPaysGoldABossPaysDiamondsAndBothReachTheSave) {
  QuietBattle();
  const holdout::ChapterConfig& chapter = *gm->currChapterConfig;
  // Both payments must be above zero in this chapter, or the sums below would hold without
  // anything being paid.
  ASSERT_GT(chapter.dropCoins, 0);
  ASSERT_GT(chapter.dropDiamond, 0);
  const int gold = GameDataManager::Gold(), diamonds = GameDataManager::Diamond();
  const int kills = GameDataManager::gameSave.totalKillZombie;
  // Two on the field, so neither kill ends the battle.
  ZombieRuntime* regular = SpawnOnSight(kWorker);
  ZombieRuntime* elite = SpawnOnSight(11001);
  ZombieRuntime* boss = SpawnOnSight(kBoss);
  Spawn(kWorker, {0.f, 0.f, 45.f});
  // The true marks a head shot, given for the first kill alone, so the head count and its sound
  // come to one out of three kills.
  regular->AddHP(-100000, true);
  elite->AddHP(-100000, false);
  boss->AddHP(-100000, false);
  EXPECT_EQ(GameDataManager::Gold(), gold + 2 * chapter.dropCoins);
  EXPECT_EQ(GameDataManager::Diamond(), diamonds + chapter.dropDiamond) << "the boss pays diamonds, no gold";
  EXPECT_EQ(ZombieRuntime::earned_Gold_SingleBattle, 2 * chapter.dropCoins);
  EXPECT_EQ(ZombieRuntime::earned_Diamond_SingleBattle, chapter.dropDiamond);
  EXPECT_EQ(ZombieRuntime::KilNum, 3);
  EXPECT_EQ(ZombieRuntime::KilheadNum, 1);
  EXPECT_TRUE(BattleView::Instance()->goAnimation->IsPlaying("ani_killhead")) << "the head-shot banner";
  EXPECT_EQ(SoundsPlayed(holdout::SoundManager::KilHead), 1);
  EXPECT_EQ(GameDataManager::gameSave.totalKillZombie, kills + 3);
  // Read from disk, not from memory: the pay has to be in the file while the battle is still going
  // on.
  std::ifstream in(GameDataManager::SaveFilePath());
  const nlohmann::json saved = nlohmann::json::parse(in);
  EXPECT_EQ(saved["gold"], gold + 2 * chapter.dropCoins);
  EXPECT_EQ(saved["diamond"], diamonds + chapter.dropDiamond);
  EXPECT_EQ(saved["totalKillZombie"], kills + 3);
  EXPECT_FALSE(holdout::WinView::Instance()->gameObject()->activeInHierarchy());
}

TEST_F(Combat, TheLastKillAfterTheLastWaveWinsOnceAndEarlierOnlyLiftsTheBossHold) {
  QuietBattle();
  ZombieRuntime* z = SpawnOnSight();
  zm->haveBoos = true;
  // One wave short of the total, an empty field means waiting for the next wave, so the kill lifts
  // the hold and no more. Once waveCount equals totalWave, the same kind of kill wins.
  zm->waveCount = gm->currChapterConfig->totalWave - 1;
  z->AddHP(-100000, false);
  EXPECT_FALSE(zm->haveBoos) << "an empty field lets the held wave come";
  EXPECT_FALSE(Shown(holdout::WinView::Instance())) << "waves remain";

  const int level = GameDataManager::gameSave.currPushLevel;
  z = SpawnOnSight();
  zm->waveCount = gm->currChapterConfig->totalWave;
  // One shot is enough to kill, so the win happens inside the gun's own firing step. The cartridge
  // must still be counted, and the level must rise by one, not two.
  GiveGun(EGunType::Auto, 100000, 10.f);
  const int before = Shots();
  Step();
  EXPECT_TRUE(Shown(holdout::WinView::Instance()));
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, level + 1) << "won once";
  EXPECT_EQ(Shots(), before + 1) << "the winning shot still spends its cartridge";
}

// Walks one zombie over the line after the last wave with some hearts already lost.
class AtTheLine : public Combat {
 protected:
  void Cross(int heartsLost) {
    QuietBattle();
    for (int i = 0; i < heartsLost; ++i) gm->PlayerMinusHeart();
    engine::GameObject* line = world().Find("CrossLine");
    // A failed ASSERT leaves this helper alone; the test that called Cross goes on with its own
    // checks.
    ASSERT_NE(line, nullptr);
    zm->waveCount = gm->currChapterConfig->totalWave;
    level = GameDataManager::gameSave.currPushLevel;
    Cam().transform().localEulerAngles.x = -40.f;  // the gun looks away
    // The zombie starts 2.5 m before the line and is set walking at once, without waiting for its
    // birth, so the 4 s below bring it across.
    ZombieRuntime* z = Spawn(kWorker, {0.f, 0.f, line->transform().position().z + 2.5f});
    z->TurnToWalk();
    StepSeconds(4.0);
    EXPECT_TRUE(zm->LiveZombies().empty());
  }
  int level = 0;
};

// The crossing empties the field after the last wave, so the win is settled and the heart is still
// taken, from 2 lost to 3.
TEST_F(AtTheLine, WithTwoHeartsLostTheLastZombieWinsThenTakesAHeart) {
  Cross(2);
  EXPECT_TRUE(Shown(holdout::WinView::Instance()));
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, level + 1);
  EXPECT_EQ(gm->minusedHeart, 3) << "the heart is taken behind the victory screen";
  EXPECT_FALSE(Shown(holdout::ResurrectionView::Instance()));
}

// The fifth heart is the last. Losing it rules out the win that the same crossing brings with
// fewer hearts lost, so the level stays as it was.
TEST_F(AtTheLine, WithFourHeartsLostTheLastZombieTakesTheLastHeartAndOffersTheRevive) {
  Cross(4);
  EXPECT_FALSE(Shown(holdout::WinView::Instance()));
  EXPECT_EQ(GameDataManager::gameSave.currPushLevel, level);
  EXPECT_EQ(gm->minusedHeart, 5);
  EXPECT_TRUE(Shown(holdout::ResurrectionView::Instance()));
}

// With the last wave out, a kill that empties the field would win. Clearing must not act as a
// kill, yet it still has to drop the boss hold.
TEST_F(Combat, ClearingTheFieldNeverWinsNorTakesAHeart) {
  QuietBattle();
  SpawnOnSight();
  zm->waveCount = gm->currChapterConfig->totalWave;
  zm->haveBoos = true;
  zm->ClearAllZombie();
  EXPECT_FALSE(Shown(holdout::WinView::Instance()));
  EXPECT_EQ(gm->minusedHeart, 0);
  EXPECT_FALSE(zm->haveBoos);
}

TEST_F(Combat, ABirthEndingInAPauseLeavesTheZombieStandingUntilTheResume) {
  QuietBattle();
  ZombieRuntime* z = Spawn(kWorker, {0.f, 0.f, 45.f});
  // The birth is not over after this second and comes to its end in the 1.5 s that pass during the
  // pause. That end is held over until GameContinue lets the zombie walk.
  StepSeconds(1.0);
  gm->PauseGame();
  StepSeconds(1.5);
  EXPECT_FALSE(z->canWalk);
  EXPECT_TRUE(z->animator->IsPlaying("Born"));
  gm->GameContinue();
  EXPECT_TRUE(z->canWalk);
  EXPECT_TRUE(z->animator->IsPlaying("Move"));
  const float zBefore = z->transform().position().z;
  StepSeconds(1.0);
  EXPECT_NEAR(zBefore - z->transform().position().z, z->config->speed, 0.05f)
      << "speed metres a second toward the line";
}

// --- the pool and the sparks ----------------------------------------------------

struct Other {};

TEST_F(Combat, ThePoolLendsTheEarliestReturnedAndDropsAnObjectOfAnotherClass) {
  auto a = Pool::GetItemByClass<EffHit>("EffHit");
  ASSERT_TRUE(a);
  auto b = Pool::GetItemByClass<EffHit>("EffHit");
  EXPECT_NE(a, b) << "nothing idle: a new one";
  // They go back in the reverse of the order they were made, so getting b first shows that the
  // order of return decides.
  Pool::Recover("EffHit", b);
  Pool::Recover("EffHit", a);
  EXPECT_EQ(Pool::GetItemByClass<EffHit>("EffHit"), b) << "first returned, first lent";
  EXPECT_EQ(Pool::GetItemByClass<EffHit>("EffHit"), a);
  EXPECT_EQ(Pool::IdleCount("EffHit"), 0u);

  // The pool's key is a name and does not fix a class. A request looks at the first idle object
  // alone: if its class differs, it is dropped and null comes back, even with a fitting one
  // waiting behind it.
  Pool::Recover("Mixed", std::make_shared<Other>());
  Pool::Recover("Mixed", a);
  EXPECT_EQ(Pool::GetItemByClass<EffHit>("Mixed"), nullptr) << "the first idle one is of another class";
  EXPECT_EQ(Pool::IdleCount("Mixed"), 1u) << "and it left the pool";
  EXPECT_EQ(Pool::GetItemByClass<EffHit>("Mixed"), a);
}

TEST_F(Combat, ABurstOfTenShotsMakesTenSparksThatLaterShotsReuseInReturnOrder) {
  QuietBattle();
  // At 60 frames a second 0.09 s is 5.4 frames, so shots fall six frames apart. The tenth comes
  // 0.9 s after the first, before the first spark is due back, so none can be reused yet.
  GiveGun(EGunType::Auto, 1, 0.09f);
  ZombieRuntime* z = SpawnOnSight();
  z->hp = z->Maxhp = 100000;
  // Hidden sparks count too, since activeSelf is not asked. Those back in the pool stay among the
  // roots, so a larger total would mean that new ones were made.
  auto sparks = [this] {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* r : world().roots())
      if (r->name() == "Sparks(Clone)") out.push_back(r);
    return out;
  };
  // Ten shots, a tenth of a second apart: each spark is lent for 1.07 s.
  while (Shots() < 10) Step();
  // Five frames are 0.083 s: long enough for the last spark to show, and one frame short of the
  // next shot, which would make an eleventh.
  Step(5);  // the last spark shows 0.07 s after its shot
  EXPECT_EQ(sparks().size(), 10u);
  const std::vector<engine::GameObject*> made = sparks();
  EXPECT_TRUE(made.back()->activeSelf());
  // Where the sight's ray first meets the zombie, in the query's order (the rising
  // figure has moved a little since that shot).
  const engine::Ray ray = Cam().ScreenPointToRay(engine::ui::ScreenCenter(Sight()));
  std::vector<engine::RaycastHit> hits = engine::Physics::Get().RaycastAll(ray, 500.f);
  // A hit names a collider somewhere inside a figure, so the search climbs to the topmost parent
  // and compares that with the zombie's object.
  auto first = std::find_if(hits.begin(), hits.end(), [z](const engine::RaycastHit& h) {
    engine::GameObject* o = h.collider->gameObject();
    while (o->parent()) o = o->parent();
    return o == z->owner.get();
  });
  ASSERT_NE(first, hits.end());
  EXPECT_LT(glm::length(made.back()->transform().position() - first->point), 0.3f) << "at the hit point";
  zm->ClearAllZombie();
  // Longer than the 1.07 s a spark is out, so even the last one is back, and with the field clear
  // no shot lends another.
  StepSeconds(1.2);
  EXPECT_EQ(Pool::IdleCount(EffHit::kSign), 10u) << "all back a second after they showed";
  z = SpawnOnSight();
  z->hp = z->Maxhp = 100000;
  const int before = Shots();
  while (Shots() < before + 10) Step();
  EXPECT_EQ(sparks().size(), 10u) << "no new spark: the pool lends the returned ones";
  // The loop stops on the tenth new shot, while the first of these sparks is still out, so all ten
  // are lent at once.
  EXPECT_EQ(Pool::IdleCount(EffHit::kSign), 0u);
}

}  // namespace
