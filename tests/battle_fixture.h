#pragma once
// BattleWorld: the game's first scene on the staged assets, launched as the app does
// (tables, a first-run save, views, gun, the first chapter's map at home), with the
// sound and vibration recorded and today's check-in put away, as a player would, so
// the home screen takes touches. Helpers start a chapter, press keys and drag the
// aiming pad through the real event system.
#include <gtest/gtest.h>

#include <string>

#include "app/register_game.h"
#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/canvas.h"
#include "meta/CheckingView2.h"
#include "platform/SoundManager.h"
#include "platform/Vibration.h"
#include "test_world.h"
#include "ui/BattleView.h"
#include "ui/GameGuideView.h"

namespace holdout::testing {

class BattleWorld : public TestWorld {
 protected:
  void SetUp() override {
    RegisterGameComponents();
    TestWorld::SetUp();
    Launch();
  }

  // Builds the first scene and runs its launch on the first frame.
  void Launch() {
    engine::IAudio* a = &audio;
    SoundManager::Hooks hooks;
    hooks.audio = [a] { return a; };
    SoundManager::Instance().SetHooks(std::move(hooks));
    Vibration::SetPlatform(&platform);
    ASSERT_NE(engine::Instantiate("Scenes/Main"), nullptr);
    Step();
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->launched());
    gun = gm->gunRuntime.get();
    ASSERT_NE(gun, nullptr);
    if (CheckingView2* checkIn = CheckingView2::Instance(); checkIn && !keepCheckIn) checkIn->ToHide();
    // Closing a first run's check-in opens the tutorial's hole over the start button;
    // tests that start their chapters themselves have it put away (its step kept).
    if (GameGuideView* guide = GameGuideView::Instance(); guide && !keepTutorial) guide->ToHide();
  }
  // The same data folder, a new World: the game started again.
  void Relaunch() {
    Restart();
    RegisterGameComponents();
    Launch();
  }

  // Plays chapter `level` as the start button does.
  void StartChapter(int level) {
    GameDataManager::gameSave.currPushLevel = level;
    gm->LoadChapterConfig();
    gm->LoadScene(false);
  }
  // A battle past its tutorial: the first-run flags cleared and the overlay that
  // closing the first check-in opened put away.
  void StartPlainChapter(int level) {
    gm->needCombatGuide = gm->needMolotovGuide = gm->needLandmineGuide = false;
    if (GameGuideView* guide = GameGuideView::Instance()) guide->ToHide();
    StartChapter(level);
  }

  bool HudShown() { return BattleView::Instance()->gameObject()->activeInHierarchy(); }
  bool Shown(engine::Component* view) { return view && view->gameObject()->activeInHierarchy(); }

  void Back() {
    world().input().QueueKey(engine::Key::Back);
    Step();
  }
  void Pointer(engine::PointerAction action, engine::vec2 at) {
    world().input().QueuePointer(action, at);
    Step();
  }
  engine::vec2 PadCentre() { return engine::ui::ScreenCenter(BattleView::Instance()->sp_JoyStick->gameObject()); }
  // Presses the aiming pad and moves far enough for the drag to begin; returns where
  // the pointer is then (later moves measure from there).
  engine::vec2 BeginDrag() {
    const engine::vec2 c = PadCentre();
    Pointer(engine::PointerAction::Down, c);
    const engine::vec2 started = c + engine::vec2{0.f, -30.f};
    Pointer(engine::PointerAction::Move, started);
    return started;
  }

  int SoundsPlayed(const std::string& clip) const {
    int n = 0;
    for (const auto& e : audio.events)
      if (e.kind == "oneShot" && e.path == clip) ++n;
    return n;
  }
  int Logged(const std::string& text) const {
    int n = 0;
    for (const auto& line : engine::Log::Captured())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  // Set before SetUp to leave the tutorial overlay up after the first check-in
  // closes, or to leave the check-in open.
  bool keepTutorial = false;
  bool keepCheckIn = false;
  engine::NullAudio audio;
  engine::NullPlatform platform;
  GameManager* gm = nullptr;
  GunRuntime* gun = nullptr;
};

// Chapter 2 under way with the view where it starts: the sight and the four angles
// the aiming moves, read as a player's view would be.
class AimingBattle : public BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    StartPlainChapter(2);
    yaw0 = gm->cameraParentRot_Y;
    pitch0 = gm->battleScene_Camera_Rot_X;
  }
  engine::vec2 Sight() {
    return BattleView::Instance()->img_FrontSight->gameObject()->rectTransform()->anchoredPosition;
  }
  float PivotYaw() { return gm->cameraParent->transform().localEulerAngles.y; }
  float RigYaw() { return gm->player->transform().localEulerAngles.y; }
  float CameraPitch() { return gm->mainCamera->transform().localEulerAngles.x; }
  float GunPitch() { return gm->gunParent->transform().localEulerAngles.x; }

  float yaw0 = 0, pitch0 = 0;
};

}  // namespace holdout::testing
