// Combat items on their arc (grenade, molotov, landmine), the once-a-battle drop, its
// pickups and the unlimited-fire buff, on the game's first scene with zombies placed
// around the floor point under the front sight.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/BuffManager.h"
#include "battle/Buff_FastReload.h"
#include "battle/CI_Grenade.h"
#include "battle/CI_Molotov.h"
#include "battle/Cl_Landmine.h"
#include "battle/DropPickups.h"
#include "battle/Pool.h"
#include "combat_fixture.h"
#include "engine/core/random.h"
#include "engine/scene3d/renderables.h"

namespace {

using holdout::BattleView;
using holdout::Buff_FastReload;
using holdout::BuffManager;
using holdout::CI_Grenade;
using holdout::CI_Molotov;
using holdout::Cl_Landmine;
using holdout::CombatItemBase;
using holdout::ConfigManager;
using holdout::ECombatItemType;
using holdout::EGunType;
using holdout::GameDataManager;
using holdout::Pool;
using holdout::ZombieRuntime;

// Fixture for the thrown items. SetUpThrow fixes where a throw will land, Throw runs the second
// until the release, and Pinned places zombies at exact distances from the landing point. Since
// Throw returns at the release frame, the times stepped after it in the tests count from the
// release and not from the use.
class Items : public holdout::testing::CombatWorld {
 protected:
  // A quiet battle with the sight on the floor 25 m ahead and the gun's latest aim ray
  // through it; the gun then holds its fire so that nothing but the items acts.
  void SetUpThrow() {
    // The order matters: the gun and the sight must be in place before the two steps, because
    // those frames are what fill gun->outs with hits for the new sight position. LastFloorPoint
    // reads that list afterwards.
    QuietBattle();
    GiveGun(EGunType::Auto, 1, 0.1f);
    Sight()->rectTransform()->SetAnchoredPosition({0.f, -150.f});
    Step(2);
    ASSERT_TRUE(HasFloorHit()) << "the sight must rest on the floor";
    // A timer far beyond any test's length. Tests that want shots skip SetUpThrow or leave this
    // timer alone.
    gun->fireTimer = 1e9;
  }
  // Looks for the floor anywhere in the gun's latest ray hits, since a zombie or pickup may be in
  // the list as well. Entries with no collider are passed over before their object is asked for
  // its name.
  bool HasFloorHit() const {
    for (const auto& h : gun->outs)
      if (h.collider && h.collider->gameObject()->name() == "Floor") return true;
    return false;
  }
  // The loop does not stop at a match, so the last floor entry in gun->outs wins. With no floor
  // hit it returns the origin, which is why SetUpThrow asserts HasFloorHit first.
  engine::vec3 LastFloorPoint() const {
    engine::vec3 p{0.f};
    for (const auto& h : gun->outs)
      if (h.collider && h.collider->gameObject()->name() == "Floor") p = h.point;
    return p;
  }
  // Uses the item as the HUD does (after taking it from the save) and steps until it
  // is released, a second later; the item then in effect.
  template <class T>
  std::shared_ptr<T> Throw(int id, double step = holdout::testing::kStep) {
    // The wait below watches for growth over this size, so it also works while earlier items are
    // still in effect. It gives up after 200 frames, about 6.7 s at the molotov test's 1/30 s
    // step, far more than the one second a release takes.
    const size_t before = gm->allCombatItemArray.size();
    gm->UseCombatItem(id);
    for (int i = 0; i < 200 && gm->allCombatItemArray.size() == before; ++i) world().Frame(step);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    // The caller gets null if nothing is in effect or if the newest item is not a T, and asserts
    // on that.
    EXPECT_EQ(gm->allCombatItemArray.size(), before + 1);
    return gm->allCombatItemArray.empty() ? nullptr : std::dynamic_pointer_cast<T>(gm->allCombatItemArray.back());
  }
  // A zombie that stays where it is put and does not die of what it takes.
  engine::Ref<ZombieRuntime> Pinned(engine::vec3 feet, int hp = 1000000) {
    // The pending walk timer is cancelled as well as canWalk cleared, so that it cannot set the
    // zombie going later in the test. Distances such as 9.9 against 10 mean something only if
    // nobody moves.
    ZombieRuntime* z = Spawn(kWorker, feet);
    world().timers().Cancel(z->timer_TurnToWalk);
    z->canWalk = false;
    // Both values are set together, so Maxhp - hp is exactly the damage taken since the zombie was
    // placed.
    z->hp = z->Maxhp = hp;
    // A Ref and not the raw pointer, because a killed zombie's object may be gone by the time a
    // test looks at it; Dead counts an empty Ref as a death.
    return engine::Ref<ZombieRuntime>(z);
  }
  // A zombie counts as dead from the moment its death animation plays, not just once its object is
  // gone. The empty Ref is tested first, so the flag is never read through it.
  static bool Dead(const engine::Ref<ZombieRuntime>& z) { return !z || z->isPlayingDieAni; }
  static engine::vec3 At(const engine::ObjectRef& o) { return o->transform().position(); }
  // Distance on the ground, with height left out: an item 11 units up but straight above its
  // target is at 0.
  static float Flat(engine::vec3 a, engine::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
  int Count(ECombatItemType type) { return GameDataManager::GetCombatItem(type)->count; }
};

// The arc and the throw, the same for the three items: from 11 above the rig to the
// floor point under the sight in about a second, the effect point set there at once.
TEST_F(Items, EachItemFliesFromAboveTheRigToTheFloorPointUnderTheSight) {
  SetUpThrow();
  // Read before any throw, so the landing point is compared with where the sight rested at the
  // start and not with later ray hits.
  const engine::vec3 target = LastFloorPoint();
  const engine::vec3 rig = gm->player->transform().position();
  struct Case {
    int id;
    const char* sign;
  };
  // The three kinds share one battle. The wait for a non-empty array and the check for a single
  // item both rely on the previous kind being cleared at the end of the loop.
  for (const Case c : {Case{CI_Grenade::kItemId, CI_Grenade::kSign}, Case{CI_Molotov::kItemId, CI_Molotov::kSign},
                       Case{Cl_Landmine::kItemId, Cl_Landmine::kSign}}) {
    SCOPED_TRACE(c.sign);
    gm->UseCombatItem(c.id);
    EXPECT_EQ(gun->animator->currentState(), "GrenadeThrow");
    EXPECT_EQ(gun->animator->speed, 1.f);
    StepSeconds(0.5);
    EXPECT_EQ(gun->animator->currentState(), "GrenadeThrow") << "still throwing";
    // Half a second has passed already, so up to 60 more frames are enough to reach the release at
    // about one second. Stopping on the release frame itself lets the start height be checked
    // before the arc has moved far.
    for (int i = 0; i < 60 && gm->allCombatItemArray.empty(); ++i) Step();
    ASSERT_EQ(gm->allCombatItemArray.size(), 1u);
    EXPECT_EQ(gun->animator->currentState(), gun->clipName_Idle) << "the gun back in hand at the release";
    const auto item = gm->allCombatItemArray.back();
    // The model is a member of each class and not of the common base, so each cast is tried in
    // turn. One of them matches, and the assertion below catches an item of some other class.
    engine::ObjectRef model;
    if (auto g = std::dynamic_pointer_cast<CI_Grenade>(item)) model = g->model_G;
    if (auto m = std::dynamic_pointer_cast<CI_Molotov>(item)) model = m->model_G;
    if (auto l = std::dynamic_pointer_cast<Cl_Landmine>(item)) model = l->model_L;
    ASSERT_TRUE(model);
    EXPECT_NEAR(Flat(At(item->eff_1), target), 0.f, 1e-3f) << "the effect point is at the target from the start";
    EXPECT_NEAR(At(model).y, rig.y + 11.f, 0.2f) << "the throw starts 11 above the rig";
    EXPECT_NEAR(Flat(At(model), rig), 0.f, 1.f);
    StepSeconds(0.5);
    EXPECT_GT(At(model).y, target.y + 0.5f) << "halfway: still in the air";
    // 0.5 + 0.55 = 1.05 s after the release, just past the one-second flight. A grenade has gone
    // off and hidden its model by then, but a hidden model still has a position to read.
    StepSeconds(0.55);
    EXPECT_LE(At(model).y, target.y + 0.05f) << "down about a second after the release";
    EXPECT_NEAR(Flat(At(model), target), 0.f, 0.6f);
    // Compared exactly and without tolerance half a second later, so even a slow slide after the
    // landing would fail.
    const engine::vec3 landed = At(model);
    StepSeconds(0.5);
    EXPECT_EQ(At(model), landed) << "it stops where it came down";
    // Out of the way before the next kind.
    gm->allCombatItemArray.clear();
  }
}

// The gun is lowered for the throw: no shot interrupts it, and firing resumes with the
// gun back in hand.
TEST_F(Items, TheGunHoldsItsFireThroughTheThrow) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1, 0.1f);
  ZombieRuntime* z = SpawnOnSight();
  // Enough health to outlive the shooting. If the zombie died, the gun would fall quiet for want
  // of a target and the checks on the throw would prove nothing.
  z->hp = z->Maxhp = 100000;
  StepSeconds(0.5);
  ASSERT_GT(Shots(), 0) << "firing at the zombie before the throw";
  gm->UseCombatItem(CI_Grenade::kItemId);
  // Taken after the use with no frame in between, so both numbers belong to the start of the
  // throw. Shots and health are checked separately: one shows that nothing was fired, the other
  // that nothing hit.
  const int before = Shots();
  const int hp = z->hp;
  // 0.9 s is still inside the throw. The 0.5 s that follow bring it to 1.4 s, past the release at
  // one second, which leaves time for a new shot to land.
  StepSeconds(0.9);
  EXPECT_EQ(Shots(), before);
  EXPECT_EQ(z->hp, hp);
  EXPECT_EQ(gun->animator->currentState(), "GrenadeThrow");
  StepSeconds(0.5);
  EXPECT_LT(z->hp, hp) << "firing again after the release (with the table's gun back in hand)";
}

// The mission count and the lesson flag change at the release, not at the use: at 0.9 s the count
// is still the old one, at 1.1 s it is one higher. An id that names no item takes the same path
// and differs just in that nothing is put in flight.
TEST_F(Items, EveryUseCountsTheItemMissionAndEndsTheTutorialItemLessonEvenWithoutAnItem) {
  SetUpThrow();
  // Raised by hand so that its fall at the release can be seen.
  gm->needCombatGuide = true;
  const int before = GameDataManager::gameSave.useCombatItemCount;
  gm->UseCombatItem(999999);
  EXPECT_EQ(gun->animator->currentState(), "GrenadeThrow") << "the throw plays all the same";
  StepSeconds(0.9);
  EXPECT_EQ(GameDataManager::gameSave.useCombatItemCount, before);
  StepSeconds(0.2);
  EXPECT_TRUE(gm->allCombatItemArray.empty()) << "nothing flies";
  EXPECT_EQ(GameDataManager::gameSave.useCombatItemCount, before + 1);
  EXPECT_FALSE(gm->needCombatGuide);
  EXPECT_EQ(gun->animator->currentState(), gun->clipName_Idle);

  // A real item adds one as well, so the total is two above the start: one for the unknown id and
  // one for the grenade.
  EXPECT_TRUE(Throw<CI_Grenade>(CI_Grenade::kItemId));
  EXPECT_EQ(GameDataManager::gameSave.useCombatItemCount, before + 2);
}

TEST_F(Items, GenerateCombatItemGivesThePooledClassOfEachIdAndNoneForOthers) {
  QuietBattle();
  EXPECT_TRUE(std::dynamic_pointer_cast<CI_Grenade>(gm->GenerateCombatItem(210100)));
  EXPECT_TRUE(std::dynamic_pointer_cast<CI_Molotov>(gm->GenerateCombatItem(210200)));
  EXPECT_TRUE(std::dynamic_pointer_cast<Cl_Landmine>(gm->GenerateCombatItem(210300)));
  // Ids next to the valid ones are tried too, such as 210400 after the landmine's 210300. They
  // must give null and not the nearest class.
  for (int id : {0, 200100, 210400, 310100}) EXPECT_FALSE(gm->GenerateCombatItem(id)) << id;
  // The shared pointers are compared, so the check passes for this very object and not for another
  // molotov in the same state. It enters the pool after the checks above, which would otherwise
  // have borrowed it.
  auto idle = std::make_shared<CI_Molotov>();
  Pool::Recover(CI_Molotov::kSign, idle);
  EXPECT_EQ(gm->GenerateCombatItem(210200), idle) << "an idle one is lent before a new one is made";
}

// The blast takes every zombie below 10 units of the effect point, whatever its health,
// one second after the release; the grenade itself is gone from sight then.
TEST_F(Items, TheGrenadeKillsEveryZombieBelowTenUnitsAtOneSecond) {
  SetUpThrow();
  const auto grenade = Throw<CI_Grenade>(CI_Grenade::kItemId);
  ASSERT_TRUE(grenade);
  const engine::vec3 at = At(grenade->eff_1);
  struct Case {
    engine::vec3 offset;
    bool killed;
  };
  // The limit is strict and measured in a straight line over the ground. The offset (7, 7) is
  // sqrt(98) = 9.90 away and dies; (8, 6.1) is sqrt(101.21) = 10.06 away and lives, though each of
  // its coordinates is below 10. A zombie at exactly 10 lives.
  const Case cases[] = {{{0.f, 0.f, 0.f}, true},   {{9.9f, 0.f, 0.f}, true},  {{0.f, 0.f, -9.9f}, true},
                        {{7.f, 0.f, 7.f}, true},   {{10.f, 0.f, 0.f}, false}, {{0.f, 0.f, 10.f}, false},
                        {{8.f, 0.f, 6.1f}, false}, {{-12.f, 0.f, 0.f}, false}};
  std::vector<engine::Ref<ZombieRuntime>> zombies;
  // Placed after the release, around the effect point that is already at the target, with the
  // flight still to come. The million health of each shows that the blast does not go by damage.
  for (const Case& c : cases) zombies.push_back(Pinned(at + c.offset));
  // The counter is static and may hold kills from before, so just the difference is checked.
  const int kills = ZombieRuntime::KilNum;
  // 0.95 s and then 0.1 s put the two looks on either side of the blast at one second.
  StepSeconds(0.95);
  for (const auto& z : zombies) EXPECT_FALSE(Dead(z)) << "not before the second is up";
  EXPECT_TRUE(grenade->model_G->activeSelf());
  StepSeconds(0.1);
  int killed = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Dead(zombies[i]), cases[i].killed) << "offset " << cases[i].offset.x << "," << cases[i].offset.z;
    killed += cases[i].killed ? 1 : 0;
  }
  EXPECT_EQ(ZombieRuntime::KilNum, kills + killed) << "each kill counted once";
  EXPECT_EQ(ZombieRuntime::KilheadNum, 0);
  EXPECT_TRUE(grenade->eff_1->activeSelf()) << "the explosion plays";
  EXPECT_FALSE(grenade->model_G->activeSelf()) << "the grenade is spent";

  // Back in the pool 8 s after the release, and no longer in effect.
  StepSeconds(6.8);
  // 0.95 + 0.1 + 6.8 = 7.85 s after the release, just short of the 8 s; the next 0.2 s bring it to
  // 8.05 s and past the return.
  EXPECT_EQ(Pool::IdleCount(CI_Grenade::kSign), 0u);
  StepSeconds(0.2);
  EXPECT_TRUE(gm->allCombatItemArray.empty());
  EXPECT_EQ(Pool::IdleCount(CI_Grenade::kSign), 1u);
}

TEST_F(Items, ASecondGrenadeReusesThePooledOneAndFliesTheSameArc) {
  SetUpThrow();
  const auto first = Throw<CI_Grenade>(CI_Grenade::kItemId);
  ASSERT_TRUE(first);
  // The first throw's height, frame by frame from the release. Playing the second against it would
  // show anything left in the reused object, such as an old position or flight time, as a shifted
  // curve.
  std::vector<float> arc;
  for (int i = 0; i < 50; ++i) {
    Step();
    arc.push_back(At(first->model_G).y);
  }
  // Added to the 50 frames above, this passes the return at 8 s after the release. Without it the
  // pool would be empty and the second throw would get a new object.
  StepSeconds(8.0);
  ASSERT_EQ(Pool::IdleCount(CI_Grenade::kSign), 1u);
  const auto second = Throw<CI_Grenade>(CI_Grenade::kItemId);
  EXPECT_EQ(second, first) << "the same object, from the pool";
  EXPECT_EQ(Pool::IdleCount(CI_Grenade::kSign), 0u);
  EXPECT_TRUE(second->model_G->activeSelf()) << "shown again for the new throw";
  for (size_t i = 0; i < arc.size(); ++i) {
    Step();
    ASSERT_NEAR(At(second->model_G).y, arc[i], 1e-3f) << "frame " << i;
  }
}

// A pause holds the flight, the fire and the mine, not the timers.
TEST_F(Items, APauseHoldsTheFlightButTheGrenadeStillExplodesOnTime) {
  SetUpThrow();
  const auto grenade = Throw<CI_Grenade>(CI_Grenade::kItemId);
  ASSERT_TRUE(grenade);
  const auto near = Pinned(At(grenade->eff_1) + engine::vec3{3.f, 0.f, 0.f});
  StepSeconds(0.2);
  gm->PauseGame();
  const engine::vec3 held = At(grenade->model_G);
  // 0.2 + 0.5 = 0.7 s after the release, so the zombie must still be alive. The 0.4 s below make
  // it 1.1 s, past the blast at one second, with the pause still on.
  StepSeconds(0.5);
  EXPECT_EQ(At(grenade->model_G), held) << "no flight while paused";
  EXPECT_FALSE(Dead(near));
  StepSeconds(0.4);
  EXPECT_TRUE(Dead(near)) << "the timer went on through the pause";
  EXPECT_EQ(At(grenade->model_G), held);
}

TEST_F(Items, AMolotovBurnsSevenHealthAFrameForSixSecondsWithinTenUnits) {
  SetUpThrow();
  // The burn is taken per frame and not per second, so the frame length has to be fixed for the
  // damage to be countable. Throw gets the same step.
  constexpr double kFrame = 1.0 / 30.0;
  const auto molotov = Throw<CI_Molotov>(CI_Molotov::kItemId, kFrame);
  ASSERT_TRUE(molotov);
  const engine::vec3 at = At(molotov->eff_1);
  const auto inside = Pinned(at + engine::vec3{0.f, 0.f, 9.9f});
  // Exactly on the limit, to show that it is strict for the fire too.
  const auto edge = Pinned(at + engine::vec3{10.f, 0.f, 0.f});
  auto frames = [&](double seconds) {
    // Adding 0.5 before the cut to int rounds to the nearest frame. A quotient that comes out as
    // 56.999 for 1.9 s would otherwise lose a frame and shift the later checks.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) world().Frame(kFrame);
  };
  // The waits add up to 1.9, 2.1 and 8.1 s after the release, one look on either side of the start
  // at 2 s and one after the end at 8 s.
  frames(1.9);
  EXPECT_EQ(inside->hp, inside->Maxhp) << "no fire before 2 s";
  EXPECT_FALSE(molotov->canfire);
  frames(0.2);
  EXPECT_TRUE(molotov->canfire);
  EXPECT_TRUE(molotov->eff_1->activeSelf());
  EXPECT_FALSE(molotov->model_G->activeSelf()) << "the bottle broke";
  frames(6.0);
  EXPECT_FALSE(molotov->canfire);
  EXPECT_FALSE(molotov->eff_1->activeSelf()) << "burnt out";
  // 6 s at 30 frames a second, 7 a frame; a frame either side where a timer lands.
  const int taken = inside->Maxhp - inside->hp;
  // 180 frames at 7 make 1260. One frame lost at either timer gives 1253, which still passes; an
  // extra frame would give 1267 and fail.
  EXPECT_GE(taken, 1260 - 7);
  EXPECT_LE(taken, 1260);
  EXPECT_EQ(edge->hp, edge->Maxhp) << "10 units away is out of the fire";
  EXPECT_TRUE(gm->allCombatItemArray.empty());
  EXPECT_EQ(Pool::IdleCount(CI_Molotov::kSign), 1u);
  frames(1.0);
  EXPECT_EQ(inside->Maxhp - inside->hp, taken) << "no fire after it is out";
}

// What the fire shows is where it burns: its glowing ground reaches the burn radius and
// its outermost flames stand just inside it, so a zombie seen at the fire's edge is in it.
TEST_F(Items, TheFireDrawnReachesAsFarAsItBurns) {
  SetUpThrow();
  const auto molotov = Throw<CI_Molotov>(CI_Molotov::kItemId);
  ASSERT_TRUE(molotov);
  // Three seconds after the release lies inside the burn, which runs from 2 s to 8 s, so the fire
  // is measured while it is lit.
  StepSeconds(3.0);
  ASSERT_TRUE(molotov->canfire);
  engine::GameObject* field = molotov->eff_1.get();
  const engine::vec3 at = field->transform().position();
  auto across = [&](const engine::vec3& p) { return std::hypot(p.x - at.x, p.z - at.z); };
  const float reach = CombatItemBase::kBlastRadius;
  // The farthest edge of the ground meshes: half the width plus the distance of the mesh from the
  // centre. A disc 4 wide standing 3 from the centre reaches 4 / 2 + 3 = 5.
  float ground = 0.f;
  for (engine::MeshRenderer* m : field->GetComponentsInChildren<engine::MeshRenderer>())
    ground = std::max(ground, m->transform().lossyScale().x / 2.f + across(m->transform().position()));
  EXPECT_NEAR(ground, reach, 0.05f * reach) << "the lit ground";
  // Flames are measured by where their emitters stand, with other kinds of particle left out. The
  // bounds are 85% and 100% of the radius: none may burn where it does no harm, and the edge may
  // not look empty.
  float flames = 0.f;
  for (engine::ParticleEmitter* e : field->GetComponentsInChildren<engine::ParticleEmitter>())
    if (e->settings.kind == engine::ParticleKind::Fire) flames = std::max(flames, across(e->transform().position()));
  EXPECT_GE(flames, 0.85f * reach) << "the outermost flames";
  EXPECT_LE(flames, reach);
}

TEST_F(Items, TheFireKillsAZombieItWearsDownAndAPauseStopsTheBurn) {
  SetUpThrow();
  const auto molotov = Throw<CI_Molotov>(CI_Molotov::kItemId);
  ASSERT_TRUE(molotov);
  // 70 health at 7 a frame is used up in exactly ten burning frames. The strong zombie on the
  // other side stands in the same fire and keeps health to spare for the pause check.
  const auto weak = Pinned(At(molotov->eff_1) + engine::vec3{2.f, 0.f, 0.f}, 70);
  const auto strong = Pinned(At(molotov->eff_1) + engine::vec3{-2.f, 0.f, 0.f});
  StepSeconds(2.0);
  ASSERT_TRUE(molotov->canfire);
  Step(10);
  EXPECT_TRUE(Dead(weak)) << "70 health goes in ten frames";
  gm->PauseGame();
  // Read after the pause has begun, so that no burning frame falls between the reading and the
  // check. The single step after the pause must then cost exactly one frame's 7.
  const int hp = strong->hp;
  Step(30);
  EXPECT_EQ(strong->hp, hp) << "no burn while paused";
  gm->GameContinue();
  Step();
  EXPECT_EQ(strong->hp, hp - 7);
}

TEST_F(Items, AMineGoesOffAtTheFirstZombieBelowTwoUnitsAndTakesAllBelowTen) {
  SetUpThrow();
  const auto mine = Throw<Cl_Landmine>(Cl_Landmine::kItemId);
  ASSERT_TRUE(mine);
  const engine::vec3 at = At(mine->eff_1);
  // The walker stands exactly at the trigger distance, which is not close enough. The other two
  // are beyond 2 units and cannot set the mine off, so what happens to them tells of the blast
  // radius alone.
  const auto walker = Pinned(at + engine::vec3{0.f, 0.f, 2.f});
  const auto near = Pinned(at + engine::vec3{9.9f, 0.f, 0.f});
  const auto far = Pinned(at + engine::vec3{-10.f, 0.f, 0.f});
  StepSeconds(3.0);
  EXPECT_FALSE(mine->isboom) << "2 units is not yet on it";
  EXPECT_TRUE(mine->model_L->activeSelf()) << "armed and lying there";
  EXPECT_EQ(Logged("踩中地雷"), 0);
  gm->PauseGame();
  // Moved into range during the pause and not before it, since the first running frame with a
  // zombie at 1.9 would set the mine off.
  walker->gameObject()->transform().SetPosition(at + engine::vec3{0.f, 0.f, 1.9f});
  Step(10);
  EXPECT_FALSE(mine->isboom) << "no trigger while paused";
  gm->GameContinue();
  Step();
  EXPECT_TRUE(mine->isboom);
  EXPECT_EQ(Logged("踩中地雷"), 1);
  EXPECT_TRUE(Dead(walker));
  EXPECT_TRUE(Dead(near));
  EXPECT_FALSE(Dead(far));
  EXPECT_TRUE(mine->eff_1->activeSelf());
  EXPECT_FALSE(mine->model_L->activeSelf());
  // 5.9 s and then 0.2 s look on either side of the removal at 6 s. The time counts from the blast
  // and not from the release: the mine may have lain there for any length of time.
  StepSeconds(5.9);
  EXPECT_EQ(gm->allCombatItemArray.size(), 1u);
  StepSeconds(0.2);
  EXPECT_TRUE(gm->allCombatItemArray.empty()) << "gone 6 s after the blast";
  EXPECT_EQ(Pool::IdleCount(Cl_Landmine::kSign), 1u);
}

TEST_F(Items, AMineWithAZombieAlreadyOnItsPointGoesOffOnTheFirstFrameEvenInTheAir) {
  SetUpThrow();
  const engine::vec3 target = LastFloorPoint();
  // Placed before the throw, one unit from where the effect point will be and so within the
  // trigger's 2. The mine therefore has a zombie in range from the first frame it is active.
  const auto waiting = Pinned({target.x + 1.f, 0.f, target.z});
  const auto mine = Throw<Cl_Landmine>(Cl_Landmine::kItemId);
  ASSERT_TRUE(mine);
  EXPECT_FALSE(mine->isboom) << "started by the release timer, after this frame's tick";
  Step();
  EXPECT_TRUE(mine->isboom);
  EXPECT_TRUE(Dead(waiting));
  // The trigger is measured from the effect point on the ground and not from the model, which is
  // still near the start of its arc.
  EXPECT_GT(At(mine->model_L).y, target.y + 5.f) << "it went off while still in the air";
}

TEST_F(Items, AMineNoZombieReachedIsPickedUpWhenTheNextBattleStartsAndIsArmedAgainWhenThrown) {
  SetUpThrow();
  const auto mine = Throw<Cl_Landmine>(Cl_Landmine::kItemId);
  ASSERT_TRUE(mine);
  StepSeconds(2.0);
  // Leaving the battle is what collects the mine: the array, the model and the pool are checked
  // before another battle begins.
  gm->BackToHomeView();
  EXPECT_TRUE(gm->allCombatItemArray.empty());
  EXPECT_FALSE(mine->model_L->activeSelf()) << "no mine left lying on the home screen's map";
  EXPECT_EQ(Pool::IdleCount(Cl_Landmine::kSign), 1u);

  SetUpThrow();
  const auto again = Throw<Cl_Landmine>(Cl_Landmine::kItemId);
  // The very object that was hidden on the way home, so its model must be shown again by the new
  // throw. The zombie placed on its effect point then proves that it still works.
  EXPECT_EQ(again, mine);
  EXPECT_FALSE(again->isboom) << "armed again";
  EXPECT_TRUE(again->model_L->activeSelf());
  const auto z = Pinned(At(again->eff_1));
  Step();
  EXPECT_TRUE(again->isboom);
  EXPECT_TRUE(Dead(z));
}

// A battle left while a thrown item is still to act or burning: none of it shows on the
// home map or acts later, and its own timers still return it to the pool.
TEST_F(Items, AGrenadeOrMolotovLeftInTheAirOrBurningIsGoneFromHomeAndStillPooled) {
  struct Case {
    const char* name;
    int id;
    const char* sign;
    // Seconds from the release to leaving. 0.5 is before the grenade's blast at 1 s, 1.0 before
    // the molotov's fire at 2 s, and 3.0 in the middle of its burn.
    double leaveAfter;
  };
  const Case cases[] = {
      {"grenade in the air", CI_Grenade::kItemId, CI_Grenade::kSign, 0.5},
      {"molotov in the air", CI_Molotov::kItemId, CI_Molotov::kSign, 1.0},
      {"molotov burning", CI_Molotov::kItemId, CI_Molotov::kSign, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpThrow();
    const auto item = Throw<CombatItemBase>(c.id);
    ASSERT_TRUE(item);
    // Counted after the throw, which may itself have borrowed an object from the pool. One more
    // than this at the end is then this item's own return.
    const size_t idle = Pool::IdleCount(c.sign);
    StepSeconds(c.leaveAfter);
    gm->BackToHomeView();
    EXPECT_TRUE(gm->allCombatItemArray.empty());
    // Long enough to outlast the grenade's return 8 s after its release and the end of the
    // molotov's fire. The check runs in each frame because a blast that showed briefly and
    // vanished would be missed by one look at the end.
    for (int frame = 0; frame < 9 * 60; ++frame) {
      Step();
      ASSERT_FALSE(item->eff_1->activeSelf()) << "its blast or fire shows at home, frame " << frame;
    }
    EXPECT_EQ(Pool::IdleCount(c.sign), idle + 1) << "back in its pool";
  }
}

// --- the drop ----------------------------------------------------------------------

class Drops : public Items {
 protected:
  // The drop state back to due, with nothing made yet.
  void DueAgain() {
    // Destroyed at once and not at the end of a frame, because the roll test calls this again and
    // again without stepping. Old pickups would otherwise pile up in the scene.
    if (engine::GameObject* d = gm->DropObject.get()) world().DestroyImmediate(d);
    gm->DropObject = {};
    BuffManager::Instance().ClearAllBuff();
    gun->isFastReload = false;
    gm->isStartBuffer = false;
    // HaveDrop means that a drop is still due, not that one is lying there: a roll sets it to
    // false.
    gm->HaveDrop = true;
  }
  void Crowd(int n) {
    // A row 2 units apart from x = -4: five zombies stand at -4, -2, 0, 2 and 4. A second call
    // starts at -4 again, which does no harm as just the number alive matters here.
    for (int i = 0; i < n; ++i) Pinned({-4.f + 2.f * static_cast<float>(i), 0.f, 45.f});
  }
};

TEST_F(Drops, NoDropWithFourAliveAndExactlyOneAtTheFirstFrameWithFive) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1, 0.1f);
  gun->fireTimer = 1e9;
  Crowd(4);
  StepSeconds(1.0);
  EXPECT_TRUE(gm->HaveDrop);
  EXPECT_FALSE(gm->DropObject);
  EXPECT_FALSE(gm->isStartBuffer);
  Crowd(1);
  Step();
  EXPECT_FALSE(gm->HaveDrop);
  const bool pickup = static_cast<bool>(gm->DropObject);
  // The two flags must differ. The roll gives either an object in the scene or the buff, and
  // neither or both would be an error.
  EXPECT_NE(pickup, gm->isStartBuffer) << "a pickup or the buff, not both";
  const size_t buffs = BuffManager::Instance().buffArray.size();
  // Ten are alive now, so the condition for a drop still holds and just the spent HaveDrop keeps a
  // second one from being made.
  Crowd(5);
  StepSeconds(1.0);
  // After a pickup no buff may have appeared. After the buff the number must stand as it was, as
  // one second is well within its ten.
  EXPECT_EQ(BuffManager::Instance().buffArray.size(), pickup ? 0u : buffs);
  int drops = 0;
  for (engine::GameObject* root : world().roots())
    if (root->GetComponent<holdout::AddBlood>() || root->GetComponent<holdout::AddBoom>() ||
        root->GetComponent<holdout::AddGun>())
      ++drops;
  EXPECT_EQ(drops, pickup ? 1 : 0) << "one drop a battle";
}

TEST_F(Drops, NoRollWhileReloadingNorInAChapterWithoutALentGunRow) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1, 0.1f, 1);
  Crowd(5);
  gun->needReloading = true;
  // Keeps the gun from firing, so the reload asked for by hand is the one thing it has to do. The
  // first step starts it, and the next five pass with five zombies alive and no roll.
  gun->fireTimer = 1e9;
  Step();
  ASSERT_TRUE(gun->isReloading);
  Step(5);
  EXPECT_TRUE(gm->HaveDrop) << "the roll waits for the reload";
  GameDataManager::gameSave.currPushLevel = 1;  // the lent-gun table starts at chapter 2
  ASSERT_FALSE(ConfigManager::Instance().GetGunBuffConfig(1));
  // Called directly and not through a frame. Without a row for the chapter the drop is not used
  // up: HaveDrop stays true.
  gm->MakeDrop();
  EXPECT_TRUE(gm->HaveDrop);
  EXPECT_FALSE(gm->DropObject);
}

// Each kind, as the roll makes it: where it appears, what it carries and how it sinks.
TEST_F(Drops, EachKindOfDropAppearsWhereItShouldAndAPickupSinksToHover) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1, 0.1f);
  gun->fireTimer = 1e9;
  Crowd(5);
  const auto row = ConfigManager::Instance().GetGunBuffConfig(GameDataManager::gameSave.currPushLevel);
  ASSERT_TRUE(row);
  // Indexed by kind: 1 the heart, 2 the grenade, 3 the lent gun, 4 the buff; index 0 is unused.
  bool seen[5] = {};
  // Tries fixed seeds until each of the four kinds has come up, which makes the run repeatable.
  // 199 seeds is the limit, and a kind still unseen is reported after the loop.
  for (std::uint64_t seed = 1; seed < 200 && !(seen[1] && seen[2] && seen[3] && seen[4]); ++seed) {
    DueAgain();
    engine::Random::Seed(seed);
    gm->MakeDrop();
    ASSERT_FALSE(gm->HaveDrop);
    engine::GameObject* drop = gm->DropObject.get();
    // With no object in the scene the roll must have given the buff, so its flags are checked and
    // the checks on the pickup's place are skipped.
    if (!drop) {
      ASSERT_TRUE(gm->isStartBuffer);
      ASSERT_EQ(BuffManager::Instance().buffArray.size(), 1u);
      EXPECT_TRUE(BuffManager::Instance().usedFastReload);
      EXPECT_TRUE(gun->isFastReload);
      seen[4] = true;
      continue;
    }
    SCOPED_TRACE(drop->name());
    const engine::vec3 p = drop->transform().position();
    EXPECT_EQ(p.y, 15.f);
    EXPECT_EQ(drop->transform().localEulerAngles, engine::vec3(0.f));
    if (drop->GetComponent<holdout::AddBlood>()) {
      EXPECT_EQ(drop->name(), "RedHeart(Clone)");
      EXPECT_EQ(p, engine::vec3(3.f, 15.f, 50.f));
      seen[1] = true;
    } else {
      if (drop->GetComponent<holdout::AddBoom>()) {
        EXPECT_EQ(drop->name(), "DropGrenade(Clone)");
        seen[2] = true;
      } else {
        ASSERT_TRUE(drop->GetComponent<holdout::AddGun>());
        EXPECT_EQ(drop->name(), row->Model + "(Clone)");
        seen[3] = true;
      }
      // Whole units within the row's Area "-5,22,5,34".
      EXPECT_EQ(p.x, std::round(p.x));
      // Area reads as least x, least z, greatest x, greatest z: -5 to 5 across and 22 to 34 ahead,
      // both ends included.
      EXPECT_EQ(p.z, std::round(p.z));
      EXPECT_GE(p.x, -5.f);
      EXPECT_LE(p.x, 5.f);
      EXPECT_GE(p.z, 22.f);
      EXPECT_LE(p.z, 34.f);
    }
  }
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(seen[k]) << "kind " << k << " never rolled";

  // A pickup made at 15 sinks 0.3 a frame, per frame, and hovers at 1.8.
  engine::GameObject* box = engine::Instantiate("FX/DropGrenade", nullptr);
  box->transform().localPosition = {0.f, 15.f, 30.f};
  box->AddComponent<holdout::AddBoom>();
  // 43 frames at 0.3 are 12.9, so 15 comes down to 2.1, one frame above the hover height.
  Step(43);
  EXPECT_NEAR(box->transform().position().y, 2.1f, 1e-4f);
  world().Frame(0.1);  // a long frame sinks no further than a short one
  EXPECT_NEAR(box->transform().position().y, 1.8f, 1e-4f);
  gm->PauseGame();
  Step(30);
  EXPECT_NEAR(box->transform().position().y, 1.8f, 1e-4f) << "it hovers";
}

TEST_F(Drops, AnAreaTheRollCannotReadMakesNoDropAndIsReportedOnce) {
  QuietBattle();
  gun->fireTimer = 1e9;
  Crowd(5);
  auto row = ConfigManager::Instance().GetGunBuffConfig(GameDataManager::gameSave.currPushLevel);
  ASSERT_TRUE(row);
  // Among the cases are too few numbers, letters, an x range that runs from 5 down to -5, and one
  // number too many. The row is changed in place, so the next roll reads the new text.
  for (const char* area : {"", "1,2,3", "a,b,c,d", "5,22,-5,34", "1,2,3,4,5"}) {
    SCOPED_TRACE(area);
    row->Area = area;
    DueAgain();
    // Marks the end of the log so far, so that the count below takes in this case's lines alone.
    // Three frames are run because a roll that failed without being spent would report again in
    // each of them.
    const size_t mark = engine::Log::Captured().size();
    Step(3);
    EXPECT_FALSE(gm->HaveDrop);
    EXPECT_FALSE(gm->DropObject);
    EXPECT_FALSE(gm->isStartBuffer);
    int reported = 0;
    for (const auto& line : engine::Log::CapturedSince(mark))
      reported += line.find("unusable Area") != std::string::npos;
    EXPECT_EQ(reported, 1);
  }
}

// --- the buff ----------------------------------------------------------------------

TEST_F(Drops, UnlimitedFireKeepsTheClipForTenSecondsOfWallClockEvenAcrossAPause) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1, 0.1f, 30);
  BattleView* hud = BattleView::Instance();
  auto z = Pinned({0.f, 0.f, 0.f});
  // The feet go on the floor below the point where the line of sight is 1 unit high, so the ray
  // passes through the body.
  z->gameObject()->transform().SetPosition({SightPointAtHeight(1.f).x, 0.f, SightPointAtHeight(1.f).z});
  StepSeconds(0.5);
  ASSERT_LT(gun->CurrAmmo(), 30) << "firing at the zombie";
  auto buff = std::make_shared<Buff_FastReload>();
  // Started directly instead of waiting for a roll. EffectStart also enters the buff in
  // BuffManager, which is why buffArray holds one further down without the test adding it.
  buff->EffectStart();
  EXPECT_EQ(buff->duration, 10.f);
  EXPECT_TRUE(gun->isFastReload);
  EXPECT_EQ(hud->txt_CurrAmmo->text(), "-");
  EXPECT_EQ(hud->txt_MaxAmmo->text(), "-");
  EXPECT_TRUE(hud->img_power1->gameObject()->activeSelf());
  EXPECT_TRUE(hud->img_power2->gameObject()->activeSelf());
  EXPECT_TRUE(hud->Power);
  const int clip = gun->CurrAmmo();
  const int hp = z->hp;
  StepSeconds(3.0);
  // 3 s at a shot every 0.1 s is about 30 shots. Asking for more than 20 health leaves room for
  // the frames on which shots fall.
  EXPECT_LT(z->hp, hp - 20) << "still firing";
  EXPECT_EQ(gun->CurrAmmo(), clip) << "no cartridge spent";
  EXPECT_EQ(hud->txt_CurrAmmo->text(), "-");
  // A throw brings the gun back into hand: the texts keep reading "-".
  gm->UseCombatItem(0);
  // 1.1 s carries the throw past its release, when the gun's texts are set anew. The buff is then
  // 4.1 s old and has time left.
  StepSeconds(1.1);
  EXPECT_EQ(hud->txt_CurrAmmo->text(), "-");
  EXPECT_EQ(hud->txt_MaxAmmo->text(), "-");

  // 15 s of wall clock pass in a pause: the buff ends at the first unpaused frame.
  gm->PauseGame();
  // The clock is moved on its own, without frames: 4.1 s and 15 s are well past the ten. The buff
  // is therefore over by the clock while the pause still keeps it in the list.
  world().deviceClock().Advance(15.0);
  Step(5);
  EXPECT_EQ(BuffManager::Instance().buffArray.size(), 1u) << "checked only in unpaused frames";
  EXPECT_TRUE(gun->isFastReload);
  gm->GameContinue();
  gun->fireTimer = 1e9;  // no shot in the ending frame, so the refill shows as it is
  Step();
  EXPECT_TRUE(BuffManager::Instance().buffArray.empty());
  EXPECT_FALSE(gun->isFastReload);
  EXPECT_TRUE(buff->isReadyToRemove);
  // The throw put the table's gun back in hand: its clip is the one refilled.
  const int full = gun->gunConfig->MaxAmmo;
  EXPECT_EQ(gun->CurrAmmo(), full) << "the clip full at the end";
  EXPECT_EQ(hud->txt_CurrAmmo->text(), std::to_string(full));
  EXPECT_EQ(hud->txt_MaxAmmo->text(), std::to_string(full));
  EXPECT_FALSE(hud->img_power1->gameObject()->activeSelf());
  EXPECT_FALSE(hud->img_power2->gameObject()->activeSelf());
}

TEST_F(Drops, UnlimitedFireStartedOnAnEmptyClipFiresAtOnceInsteadOfReloading) {
  QuietBattle();
  // A clip of three at 0.1 s a shot is empty long before the 0.5 s below are up, so the buff
  // starts in the middle of a reload.
  GiveGun(EGunType::Auto, 1, 0.1f, 3);
  auto z = Pinned({SightPointAtHeight(1.f).x, 0.f, SightPointAtHeight(1.f).z});
  StepSeconds(0.5);
  ASSERT_TRUE(gun->isReloading) << "three shots emptied the clip";
  const int hp = z->hp;
  // No pointer is kept here, so the effect has to outlast this statement without the test's help.
  std::make_shared<Buff_FastReload>()->EffectStart();
  EXPECT_FALSE(gun->isReloading) << "the reload in progress stopped";
  StepSeconds(2.0);
  EXPECT_FALSE(gun->isReloading);
  EXPECT_LT(z->hp, hp - 15) << "a shot every 0.1 s for 2 s";
}

// --- pickups and the battle's end --------------------------------------------------

TEST_F(Drops, AGrenadePickupIsKeptOnlyIfAGrenadeIsThrownInThatBattle) {
  for (const bool thrown : {false, true}) {
    SCOPED_TRACE(thrown ? "thrown" : "not thrown");
    QuietBattle();
    // Read anew for each round, so the second does not depend on what the first left.
    const int start = Count(ECombatItemType::Grenade);
    engine::GameObject* box = engine::Instantiate("FX/DropGrenade", nullptr);
    box->AddComponent<holdout::AddBoom>()->AddBooms();
    EXPECT_EQ(Count(ECombatItemType::Grenade), start + 1);
    EXPECT_EQ(BattleView::Instance()->txt_GrenadeNum->text(), std::to_string(start + 1)) << "the HUD count follows";
    // Goes by the name of a switch but throws the selected item: the count drops by one at once,
    // before the release.
    if (thrown) BattleView::Instance()->OnClick_SwitchCombatItem();
    EXPECT_EQ(Count(ECombatItemType::Grenade), thrown ? start : start + 1);
    // Past the release at one second, so in the thrown round the grenade has left the hand before
    // the battle is left.
    StepSeconds(1.5);
    gm->BackToHomeView();
    // Starting from 3, the pickup makes 4. If none is thrown, going home takes one back to 3; if
    // one was thrown, the count is 3 already and nothing more may be taken.
    EXPECT_EQ(Count(ECombatItemType::Grenade), start) << "the pickup's grenade used, or taken back";
    EXPECT_FALSE(gm->ReduceOneBoom);
  }
}

TEST_F(Drops, TheLentGunComesBackAfterTenSecondsWithThePlayersClipAsItWas) {
  QuietBattle();
  GiveGun(EGunType::Auto, 1, 0.1f, 30);
  const int own = gun->gunID;
  auto z = Pinned({SightPointAtHeight(1.f).x, 0.f, SightPointAtHeight(1.f).z});
  StepSeconds(0.45);
  const int clip = gun->CurrAmmo();
  // The clip must be neither full nor empty. Otherwise a refill on the gun's return could not be
  // told from the clip being kept.
  ASSERT_LT(clip, 30);
  ASSERT_GT(clip, 0);
  const auto row = ConfigManager::Instance().GetGunBuffConfig(GameDataManager::gameSave.currPushLevel);
  engine::GameObject* pickup = engine::Instantiate("FX/" + row->Model, nullptr);
  // On the line of sight, so that the gun's own shots hit it. The pickup takes effect by being
  // shot, not by a call from the test.
  pickup->transform().localPosition = SightPointAtHeight(1.6f);
  pickup->AddComponent<holdout::AddGun>();
  // The ray reports colliders in creation order: the zombie steps aside for the pickup.
  const engine::vec3 standing = z->gameObject()->transform().position();
  z->gameObject()->transform().SetPosition(standing + engine::vec3{20.f, 0.f, 0.f});
  Step(10);
  ASSERT_EQ(gun->gunID, row->GunID) << "the pickup was shot";
  z->gameObject()->transform().SetPosition(standing);
  BattleView* hud = BattleView::Instance();
  EXPECT_TRUE(hud->GunTime);
  EXPECT_TRUE(hud->img_Gun1->gameObject()->activeSelf());
  EXPECT_TRUE(hud->img_Gun2->gameObject()->activeSelf());
  StepSeconds(5.0);
  EXPECT_LT(z->hp, z->Maxhp - 30) << "the lent gun fires";
  // 5.0 + 4.8 = 9.8 s since the pickup was seen to be taken, so the loan is almost up but must
  // still hold. The loop below then stops on the very frame of the return.
  StepSeconds(4.8);
  EXPECT_EQ(gun->gunID, row->GunID);
  // The frame that gives it back: the shots after it spend the player's clip again.
  for (int i = 0; i < 30 && gun->gunID != own; ++i) Step();
  EXPECT_EQ(gun->gunID, own);
  EXPECT_EQ(gun->CurrAmmo(), clip) << "the player's clip as it was";
}

TEST_F(Drops, TheBattleResetClearsTheBuffTheDropAndTheLentGun) {
  QuietBattle();
  Crowd(5);
  const int own = gun->gunID;
  // Buff, pickup and lent gun are set up by hand and all at once, which a single roll does not
  // give, so that one reset has to clear the lot.
  std::make_shared<Buff_FastReload>()->EffectStart();
  BuffManager::Instance().usedFastReload = true;
  gm->isStartBuffer = true;
  engine::GameObject* heart = engine::Instantiate("FX/RedHeart", nullptr);
  heart->AddComponent<holdout::AddBlood>();
  // The heart is registered as the current drop, as a roll would do it, so the reset can find it
  // through DropObject.
  gm->DropObject = heart;
  const auto row = ConfigManager::Instance().GetGunBuffConfig(GameDataManager::gameSave.currPushLevel);
  gun->RandomGun(row->GunID);
  gm->BackToHomeView();
  Step();
  EXPECT_TRUE(BuffManager::Instance().buffArray.empty());
  EXPECT_FALSE(BuffManager::Instance().usedFastReload);
  EXPECT_FALSE(gm->isStartBuffer);
  EXPECT_FALSE(gun->isFastReload);
  EXPECT_FALSE(gm->DropObject) << "the pickup removed";
  EXPECT_EQ(gun->gunID, own) << "the player's own gun named again";
  EXPECT_FALSE(BattleView::Instance()->Power);
  EXPECT_TRUE(gm->HaveDrop) << "due again in the next battle";
}

}  // namespace
