// Whole battles played headless through the real input path: a player who drags the
// aiming pad toward the nearest zombie (where the camera shows it) wins chapter 1 in
// its expected time; one who aims at nothing loses the hearts and is offered a revive.
#include <algorithm>
#include <limits>

#include "battle/ZombieRuntime.h"
#include "battle_fixture.h"
#include "engine/scene3d/camera.h"
#include "ui/ResurrectionView.h"
#include "ui/TryGunView.h"
#include "ui/WinView.h"

namespace {

using holdout::BattleView;
using holdout::ConfigManager;
using holdout::GameDataManager;
using holdout::ZombieManager;
using holdout::ZombieRuntime;

class BattlePlay : public holdout::testing::BattleWorld {
 protected:
  // The latest a battle can last: the last wave out, its birth, then the slowest of
  // the chapter's zombies walking from the far edge of the spawn area to the line.
  double ExpectedSeconds() {
    const holdout::ChapterConfig& c = *gm->currChapterConfig;
    float slowest = std::numeric_limits<float>::max();
    for (const auto& wave : ZombieManager::Instance()->waves)
      for (int id : wave) slowest = std::min(slowest, ConfigManager::Instance().GetZombieConfigByID(id)->speed);
    const float far = std::stof(ZombieManager::Instance()->currMonsterAreaStrArray[3]);
    const float line = world().Find("CrossLine")->transform().position().z;
    return (c.totalWave - 1) * 3.0 + ZombieRuntime::kBirthSeconds + (far - line) / slowest;
  }
  void CloseTrialOffer() {
    if (Shown(holdout::TryGunView::Instance())) {
      holdout::TryGunView::Instance()->ToHide();
      gm->GameContinue();
    }
  }
  bool Won() { return Shown(holdout::WinView::Instance()) && GameDataManager::gameSave.currPushLevel == level_ + 1; }

  // One frame of the player: the pointer moves the front sight toward the nearest
  // zombie as the camera shows it; a drag that wandered far is lifted and begun again.
  void AimStep(engine::vec2& pointer) {
    const engine::Camera* cam = gm->mainCamera.get();
    const engine::vec3 eye = cam->transform().position();
    const ZombieRuntime* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (ZombieRuntime* z : ZombieManager::Instance()->LiveZombies()) {
      const float d = glm::length(z->transform().position() - eye);
      if (d < best) {
        best = d;
        nearest = z;
      }
    }
    engine::vec2 move{0.f};
    if (nearest) {
      const float scale = nearest->transform().lossyScale().y;
      const engine::vec3 s = cam->WorldToScreenPoint(nearest->transform().position() + engine::vec3{0.f, scale, 0.f});
      const engine::vec2 sight = engine::ui::ScreenCenter(BattleView::Instance()->img_FrontSight->gameObject());
      // The view turns with the sight, so the target comes about as far to meet it.
      move = glm::clamp((engine::vec2{s.x, s.y} - sight) * 0.45f, engine::vec2(-25.f), engine::vec2(25.f));
    }
    if (glm::length(pointer + move - PadCentre()) > 160.f) {
      Pointer(engine::PointerAction::Up, pointer);
      pointer = BeginDrag();
      return;
    }
    pointer += move;
    Pointer(engine::PointerAction::Move, pointer);
  }

  int level_ = 0;
};

TEST_F(BattlePlay, AimingAtTheNearestZombieWinsChapterOneInItsExpectedTime) {
  level_ = 1;
  StartPlainChapter(1);
  CloseTrialOffer();
  const double limit = ExpectedSeconds();
  const double start = world().time();
  engine::vec2 pointer = BeginDrag();
  while (!Won() && world().time() - start < limit && !Shown(holdout::ResurrectionView::Instance())) AimStep(pointer);
  RecordProperty("battleSeconds", std::to_string(world().time() - start));
  RecordProperty("expectedSeconds", std::to_string(limit));
  EXPECT_TRUE(Won()) << "after " << world().time() - start << " s of at most " << limit;
  EXPECT_EQ(gm->minusedHeart, 0) << "nobody reached the line";
  EXPECT_GE(holdout::ZombieRuntime::KilNum, 8) << "the chapter's eight zombies fell";
  EXPECT_TRUE(gm->isGamePaused());
}

TEST_F(BattlePlay, AimingAtNothingPastTheTutorialLosesTheHeartsAndOffersTheRevive) {
  level_ = 2;
  StartPlainChapter(2);
  CloseTrialOffer();
  // The sight up in the sky, where it meets nothing.
  engine::vec2 pointer = BeginDrag();
  for (int i = 0; i < 10; ++i) {
    pointer.y += 25.f;
    Pointer(engine::PointerAction::Move, pointer);
  }
  Pointer(engine::PointerAction::Up, pointer);
  const double limit = ExpectedSeconds();
  const double start = world().time();
  while (!Shown(holdout::ResurrectionView::Instance()) && world().time() - start < limit) Step();
  RecordProperty("battleSeconds", std::to_string(world().time() - start));
  EXPECT_TRUE(Shown(holdout::ResurrectionView::Instance())) << "after " << world().time() - start << " s";
  EXPECT_EQ(gm->minusedHeart, 5);
  EXPECT_EQ(holdout::ZombieRuntime::KilNum, 0);
  EXPECT_FALSE(Won());
}

}  // namespace
