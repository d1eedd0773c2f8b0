#pragma once
// GameManager: the battle controller, one component on the first scene's controller
// object, from launch to exit (Instance() is nullptr when there is none; cleared at
// World teardown). It runs the launch sequence once on its first frame (or when the
// app asks, RunLaunch), holds the player rig, the map's camera rig, the gun and the
// current chapter, starts and ends battles, owns the pause flag, counts lost hearts,
// decides victory and defeat, pays the chapter reward and ticks the battle each frame.
// It reaches the screens only through IBattleScreens and registers itself with the
// save (IBattleLink) and the rewarded video (IVideoPauseLink) while it lives.
//
// Template settings: "handGun_LocalPos", "auto_LocalPos", "submachaine_LocalPos",
// "shotgun_LocalPos" (the gun rig's local position per gun family),
// "startScene_Camera_Rot_X" (the home pitch). Fields bound by name: "player" (the rig
// root) and "gunRuntime" (the object with the GunRuntime component).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/CombatItemBase.h"
#include "data/ConfigRows.h"
#include "data/GameDataManager.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene3d/camera.h"
#include "platform/RewardVideoManager.h"
#include "platform/SDKManager.h"

namespace engine::ui {
struct PointerEventData;
}

namespace holdout {

class GunRuntime;

class GameManager final : public engine::Component, public IBattleLink, public IVideoPauseLink {
 public:
  // The home placement's model position and the battle rig's shift along its axes.
  static constexpr engine::vec3 kHomeModelPosition{0.f, -0.4f, 11.67f};
  static constexpr engine::vec3 kBattleRigOffset{-0.2f, -1.4f, 0.2f};
  // The front sight's box, in HUD units from the screen centre.
  static constexpr float kSightMaxX = 200.f;
  static constexpr float kSightMaxY = 250.f;
  static constexpr float kYawPerUnit = 0.05f;
  static constexpr float kPitchPerUnit = -0.05f;
  // Front-sight units per second the stick and aim keys move at a rate of 1 (before
  // their acceleration and the player's sensitivity): the box's width in 4/3 s.
  static constexpr float kAimRateUnits = 300.f;
  // Seconds within which a second back press outside a battle quits.
  static constexpr double kExitWindow = 2.0;
  // The drop waits for more than this many live zombies.
  static constexpr size_t kDropAfterZombies = 4;
  // Where drops are made: at this height over the rolled point; the heart at a fixed place.
  static constexpr float kDropHeight = 15.f;
  static constexpr engine::vec3 kHeartDropPosition{3.f, 15.f, 50.f};

  static GameManager* Instance();
  static void ResetInstance();

  engine::ObjectRef model;
  std::string scene_Name;
  std::shared_ptr<ChapterConfig> currChapterConfig;
  bool needSetScene = true;
  engine::ObjectRef warning_SP3;
  engine::ObjectRef gameScene;
  bool needRecruitGift = false;
  bool needCombatGuide = false;
  bool needMolotovGuide = false;
  bool needLandmineGuide = false;
  engine::ObjectRef DropObject;
  engine::ObjectRef player;
  engine::ObjectRef gunParent;
  engine::ObjectRef gun;
  engine::Ref<GunRuntime> gunRuntime;
  engine::ObjectRef cameraParent;
  engine::Ref<engine::Camera> mainCamera;
  // The host bridge on this object.
  engine::Ref<SDKManager> sDKManger;

  bool isGamePaused() const { return _isGamePaused; }
  void SetIsGamePaused(bool v) { _isGamePaused = v; }
  // The aiming pad pressed, or the fire action (Space, right trigger) held in a battle.
  bool IsAiming() const { return _isAiming || fireHeld_; }
  void SetIsAiming(bool v) { _isAiming = v; }
  bool IsResurrected_this_Round() const { return _isResurrected_this_Round; }
  void SetIsResurrected_this_Round(bool v) { _isResurrected_this_Round = v; }

  bool HaveDrop = true;
  float lastMouseX = 0.f;
  float lastMouseY = 0.f;
  engine::vec3 handGun_LocalPos{0.f};
  engine::vec3 auto_LocalPos{0.f};
  engine::vec3 submachaine_LocalPos{0.f};
  engine::vec3 shotgun_LocalPos{0.f};
  int minusedHeart = 0;
  std::vector<std::shared_ptr<CombatItemBase>> allCombatItemArray;
  float cameraParentRot_Y = 0.f;
  float startScene_Camera_Rot_X = 0.f;
  float battleScene_Camera_Rot_X = 0.f;
  engine::vec3 startScene_Camera_Pos{0.f, 1.f, 6.f};
  engine::vec3 battleScene_Camera_Pos{0.f};
  bool ReduceOneBoom = false;
  bool isSwitchGun = false;
  int NowGunId = 0;
  bool isStartBuffer = false;
  bool exit_IsTiming = false;
  double exit_CountDown = 0;
  bool isTryGun = false;

  // The launch sequence, once: the tables, the save, the views, the host bridge, the
  // gun, the chapter and its map at the home placement, the check-in screen if due.
  // False (with error) when a step failed; the sequence stops there. Later calls
  // return the first call's result.
  bool RunLaunch(std::string* error = nullptr);
  bool launched() const { return launched_; }

  void LoadChapterConfig();
  void LoadScene(bool isHomeView);
  void SetSceneLoaded();
  void SetSceneLoaded_InHomeView();
  void SetSceneLoaded_InBattle();
  void StartGame();
  void UpdateGame();
  void PauseGame() override;
  void GameContinue() override;
  void GameOver();
  void GameOver_Win();
  void BackToHomeView();
  void ResetData_SingleBattle();
  void PlayerMinusHeart();
  // One short vibration when the player has vibration on; the callbacks are accepted
  // and never called.
  void vibrateShort(std::function<void()> success = {}, std::function<void()> fail = {},
                    std::function<void()> complete = {});
  void vibrateLong(std::function<void()> success = {}, std::function<void()> fail = {},
                   std::function<void()> complete = {});
  // The game is shown again / hidden (focus regained or lost, back from or into the
  // background). Showing resumes only a battle that hiding paused.
  void OnShowGame();
  void OnHideGame();

  // One aiming step of the aiming pad's drag.
  void MouseLook(engine::ui::PointerEventData& eventData);
  // Moves the front sight by (dx, dy) HUD units within its box and turns the view
  // with it: the one aiming path of the pad, the stick and the aim keys.
  void MoveSight(float dx, float dy);

  // The once-a-battle bonus, rolled as soon as more than four zombies are alive: a
  // heart, a grenade or the chapter's lent gun to shoot, or ten seconds of unlimited
  // fire.
  void MakeDrop();
  // After the HUD took one item of this id from the save: the throw, and a second
  // later the item on its way, the item mission counted and the gun back in hand.
  // An id of no item still throws and counts.
  void UseCombatItem(int id);
  // A pooled item of the id's class (a new one when none is idle); none for other ids.
  std::shared_ptr<CombatItemBase> GenerateCombatItem(int id);

  // IBattleLink
  std::shared_ptr<ChapterConfig> CurrentChapterOrPick() override;
  void OnFirstRun() override;

  void Configure(const nlohmann::json& settings) override;
  void Bind(engine::Binder& binder) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void LoadGun();
  void EixtDetection();
  // The live items dropped; those still waiting for their moment leave the battle.
  void ClearCombatItems();
  void HandleAppEvents();
  // The stick, the aim keys and the fire action, while a battle runs.
  void ReadGameActions();
  // A touch on the aiming pad would reach it (no screen or mask over it).
  bool AimingPadReached();
  void SetCameraPos(bool isHomeView);
  void EnterAiming(engine::ui::PointerEventData& eventData);
  void ExiteAiming(engine::ui::PointerEventData& eventData);
  void FireDown(engine::ui::PointerEventData& eventData);
  void FireUp(engine::ui::PointerEventData& eventData);
  void RecordMousePos();
  void BindAimingPad();
  // When the next battle is set up or home is entered after a battle: the heap pages
  // the battle used go back to the system, so the process does not stay at its
  // largest battle's size. A win releases at once as well.
  void ReleaseBattleMemory();
  nlohmann::ordered_json DumpState() const;

  bool _isGamePaused = true;
  bool _isAiming = false;
  bool fireHeld_ = false;
  bool _isResurrected_this_Round = false;
  // OnHideGame paused a running battle; OnShowGame resumes only then.
  bool pausedByHide_ = false;
  // The running battle was won; a second GameOver_Win in it would pay again.
  bool battleWon_ = false;
  // A battle has started since the last ReleaseBattleMemory.
  bool battleMemoryHeld_ = false;
  bool launched_ = false;
  bool launchOk_ = false;
  std::string launchError_;
};

}  // namespace holdout
