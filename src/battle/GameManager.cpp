/*
 * Runs the game around one scene: launch, map loading, camera placement, aiming, the battle loop
 * and its end. RunLaunch does its work once and loads data, gun, chapter and map in that order;
 * LoadScene then leads either to the home placement or to StartGame. In battle, Update turns input
 * into sight movement and ticks buffs, gun, combat items and the drop while _isGamePaused is off.
 * PauseGame and GameContinue change that flag together with the zombies' walking and spawning.
 * GameOver_Win pays for the chapter, and BackToHomeView clears what the battle left behind.
 */
#include "battle/GameManager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "battle/BuffManager.h"
#include "battle/Buff_FastReload.h"
#include "battle/CI_Grenade.h"
#include "battle/CI_Molotov.h"
#include "battle/Cl_Landmine.h"
#include "battle/DropPickups.h"
#include "battle/Pool.h"
#include "battle/GunRuntime.h"
#include "battle/IBattleScreens.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "data/ConfigManager.h"
#include "data/DataStartup.h"
#include "data/Util.h"
#include "engine/core/binder.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/memory.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/json_util.h"
#include "engine/scene3d/static_batch.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_listener.h"
#include "platform/PlayerOptions.h"
#include "platform/SoundManager.h"
#include "platform/Vibration.h"

namespace holdout {
namespace {

// The first chapter hands the player the first gun. A player who already upgraded it
// owns a later level of the same gun only; selecting the first level would select a
// gun no longer owned and lose the upgrade at the next launch.
int FirstBattleGunOwned(const GameSave& save) {
  const int first = GunRuntime::kFirstBattleGun;
  const auto& owned = save.myGunsID;
  if (std::find(owned.begin(), owned.end(), first) != owned.end()) return first;
  const auto firstRow = ConfigManager::Instance().GetGunConfigByID(first);
  if (!firstRow) return first;
  // The levels of a gun share its name and differ in id, so a match on the name finds the upgraded
  // one. With no level owned, the first id is returned all the same.
  for (int id : owned)
    if (const auto row = ConfigManager::Instance().GetGunConfigByID(id); row && row->name == firstRow->name) return id;
  return first;
}

// Built on the first call, so it is ready whichever code asks first. The handle does not own the
// controller and can be empty, so callers of Instance() test the result.
engine::Ref<GameManager>& Slot() {
  static engine::Ref<GameManager> ins;
  return ins;
}

// Every screen call goes here; with no screens installed (a build without src/ui)
// the battle runs on and nothing is shown.
class NoScreens final : public IBattleScreens {
 public:
  // The handles in this result are empty, so code that uses a HUD widget has to test it first.
  BattleHudWidgets BattleHud() override { return {}; }
  void ShowBattleView() override {}
  void HideBattleView() override {}
  // ReadGameActions and GameContinue both ask this: with no screens, keys neither fire nor aim,
  // and a paused battle is not resumed.
  bool BattleViewActive() override { return false; }
  void ShowZombinBlood(bool) override {}
  void CleanPie() override {}
  void RefrishSwitchGun() override {}
  void RefrishItem() override {}
  void ReloadIng() override {}
  void BattleBackToHomeView() override {}
  void KillHeadView() override {}
  void ShowDamageNumber(float, bool, engine::vec3) override {}
  void CombatGuideFirstHit() override {}
  void ShowHomeView() override {}
  void HideHomeView() override {}
  void ShowTomorrowGiftView() override {}
  void HideTomorrowGiftView() override {}
  void RefreshPushLevelView() override {}
  void CurrencyViewToTop() override {}
  void ShowCheckingView2() override {}
  void InitViews() override {}
  void ShowWinView(int, int, int, int, bool) override {}
  void ShowResurrectionView() override {}
  void ShowTryGunView(int) override {}
  bool GameGuideViewActive() override { return false; }
  void HideGameGuideView() override {}
  std::array<int, 3> GetSuperGun() override { return {0, 0, 0}; }
};

// Looked up anew on each call, so screens installed or taken away later count at once. Callers get
// a reference and need no null test.
IBattleScreens& Screens() {
  static NoScreens none;
  IBattleScreens* s = IBattleScreens::Current();
  return s ? *s : none;
}

void SetActive(const engine::ObjectRef& ref, bool on) {
  if (engine::GameObject* o = ref.get()) o->SetActive(on);
}

// Turns a missing object into an exception that names both the parent and the child; a null parent
// is reported in the same way. During launch RunLaunch catches it and keeps the text as the launch
// error.
engine::GameObject* RequireChild(engine::GameObject* parent, const char* name, const char* what) {
  engine::GameObject* child = parent ? parent->FindChild(name) : nullptr;
  if (!child) throw std::runtime_error(std::string(what) + " has no child \"" + name + "\"");
  return child;
}

nlohmann::ordered_json Vec(const engine::vec3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); }

// Guns unlocked by reaching a chapter, tested in this order.
struct ChapterUnlock {
  int chapter;
  const char* gun;
};
constexpr ChapterUnlock kChapterUnlocks[] = {{10, "SCAR"}, {100, "M870"}, {150, "MG3"}, {15, "USP"}};

// The drop table's Area: "xMin,zMin,xMax,zMax", four integers.
bool ParseDropArea(const std::string& text, int (&out)[4]) {
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', pos);
    // The first three parts must end at a comma and the fourth must not, so a text with three
    // numbers is refused and so is one with five.
    if ((i < 3) != (comma != std::string::npos)) return false;
    const std::string part = text.substr(pos, i < 3 ? comma - pos : std::string::npos);
    try {
      size_t used = 0;
      // stoi stops at the first character it cannot use and reports how far it got. Only spaces
      // may follow, so "12 " passes and "12x" does not. For an empty part or a number too large
      // for an int it throws, which also refuses the row.
      out[i] = std::stoi(part, &used);
      while (used < part.size() && part[used] == ' ') ++used;
      if (used != part.size()) return false;
    } catch (const std::exception&) {
      return false;
    }
    // After the fourth part comma is npos and the sum wraps to 0, but the loop ends there and pos
    // is not read again.
    pos = comma + 1;
  }
  // MakeDrop passes these pairs on as the low and high end of a random range, so a reversed pair
  // is refused here.
  return out[0] <= out[2] && out[1] <= out[3];
}

}  // namespace

GameManager* GameManager::Instance() { return Slot().get(); }

void GameManager::ResetInstance() { Slot() = {}; }

void GameManager::Configure(const nlohmann::json& settings) {
  handGun_LocalPos = engine::json::Vec3(settings, "handGun_LocalPos", handGun_LocalPos);
  auto_LocalPos = engine::json::Vec3(settings, "auto_LocalPos", auto_LocalPos);
  submachaine_LocalPos = engine::json::Vec3(settings, "submachaine_LocalPos", submachaine_LocalPos);
  shotgun_LocalPos = engine::json::Vec3(settings, "shotgun_LocalPos", shotgun_LocalPos);
  startScene_Camera_Rot_X = engine::json::Float(settings, "startScene_Camera_Rot_X", startScene_Camera_Rot_X);
}

void GameManager::Bind(engine::Binder& binder) {
  binder.Object("player", player);
  binder.Field("gunRuntime", gunRuntime);
}

void GameManager::Awake() {
  needSetScene = true;
  _isGamePaused = true;
  HaveDrop = true;
  allCombatItemArray.clear();
  startScene_Camera_Pos = {0.f, 1.f, 6.f};
  Slot() = engine::Ref<GameManager>(this);
  // The save code and the reward videos reach the controller through these two links, and
  // OnDestroy takes them back.
  GameDataManager::SetBattleLink(this);
  RewardVideoManager::SetPauseLink(this);
  // The section keeps a weak handle, so a dump asked for after the controller is gone yields an
  // empty value instead of reading freed memory.
  gameObject()->world().RegisterDumpSection("battle", [self = engine::Ref<GameManager>(this)] {
    const GameManager* gm = self.get();
    return gm ? gm->DumpState() : nlohmann::ordered_json();
  });
}

void GameManager::OnDestroy() {
  // When another controller has taken the slot since, the links and the dump section are its own
  // by now and must stay.
  if (Slot().get() != this) return;
  Slot() = {};
  GameDataManager::SetBattleLink(nullptr);
  // The pause link may have been given to something else since Awake, so it is cleared only while
  // it still points here.
  if (RewardVideoManager::PauseLink() == this) RewardVideoManager::SetPauseLink(nullptr);
  gameObject()->world().UnregisterDumpSection("battle");
}

// --- launch -------------------------------------------------------------------

bool GameManager::RunLaunch(std::string* error) {
  if (!launched_) {
    // Set before the work starts, so a failed launch is not tried again: later calls return the
    // stored result and the stored error.
    launched_ = true;
    try {
      // 1. The controller, the player rig, the UI root and its event system are roots
      //    of the one scene, which is never unloaded: a map change destroys only the map.
      // 2, 3. The tables, then the save (a first run raises the first-run flags).
      std::string dataError;
      if (!StartDataLayer(&dataError)) throw std::runtime_error(dataError);
      // 4. Every view.
      Screens().InitViews();
      // 5. The host bridge on this object.
      sDKManger = gameObject()->GetComponent<SDKManager>();
      // The order has to stand: LoadScene takes the map's name from the chapter that
      // LoadChapterConfig picks, and its camera placement shows and hides the rig parts that
      // LoadGun finds.
      LoadGun();
      LoadChapterConfig();
      LoadScene(true);
      if (GameDataManager::gameSave.TodayCanCheckIn) Screens().ShowCheckingView2();
      launchOk_ = true;
    } catch (const std::exception& e) {
      launchError_ = e.what();
      engine::Log::Error(launchError_);
    }
  }
  // The caller may pass null for error, and on success the text is left untouched.
  if (!launchOk_ && error) *error = launchError_;
  return launchOk_;
}

void GameManager::Start() {
  // If RunLaunch was called earlier, its caller already has the result. Otherwise it runs here,
  // and a failure becomes an exception because Start has no result to return.
  if (launched_) return;
  std::string error;
  if (!RunLaunch(&error)) throw std::runtime_error("the game did not start: " + error);
}

void GameManager::LoadGun() {
  engine::GameObject* rig = player.get();
  if (!rig) throw std::runtime_error("the battle controller has no player rig (\"player\")");
  gunParent = RequireChild(rig, "GunParent", "the player rig");
  gun = RequireChild(gunParent.get(), "SA_Character_Survivor_02_NoBody", "\"GunParent\"");
  model = RequireChild(rig, "SA_Character_Survivor_02", "the player rig");
  GunRuntime* g = gunRuntime.get();
  if (!g) throw std::runtime_error("the battle controller has no gun (\"gunRuntime\")");
  g->Init(gun.get());
  // The home view comes first and shows the full body model without the gun; SetCameraPos swaps
  // the two when a battle starts.
  SetActive(gunParent, false);
  SetActive(g->muzzleFlashSP3, false);
}

void GameManager::LoadChapterConfig() {
  const auto& chapters = ConfigManager::Instance().chapterDic;
  if (chapters.empty()) {
    engine::Log::Error("The chapter table is empty; no chapter to load");
    return;
  }
  // A chapter beyond the table (the last one won) plays the table's last row again.
  const long long wanted = static_cast<long long>(GameDataManager::gameSave.currPushLevel) - 1;
  // Chapter 1 is row 0. With 50 rows, chapter 51 asks for row 50 and gets row 49, and a save at
  // chapter 0 asks for -1 and gets row 0. The test for an empty table above matters here too,
  // since clamp needs an upper bound that is not below the lower one.
  const long long pos = std::clamp(wanted, 0LL, static_cast<long long>(chapters.size()) - 1);
  if (pos != wanted)
    engine::Log::Warn("Chapter " + std::to_string(GameDataManager::gameSave.currPushLevel) +
                      " is not in the chapter table; playing chapter row " + std::to_string(pos + 1));
  currChapterConfig = chapters.ValueAt(static_cast<size_t>(pos));
  const std::string scene = currChapterConfig->scene.value_or("");
  engine::Log::Info("加载关卡配置 " + scene);
  if (ZombieManager* zm = ZombieManager::Instance()) {
    zm->ClearAllZombie();
    zm->ClearCorpses();
  }
  // Comes after the zombies and corpses are cleared, so that their memory is part of what is given
  // back.
  ReleaseBattleMemory();
  // Chapters that share a map keep the one already loaded; only a new name makes LoadScene build
  // again.
  if (scene != scene_Name) needSetScene = true;
}

void GameManager::LoadScene(bool isHomeView) {
  if (needSetScene) {
    // The old map goes at once and not later in the frame, so a search of the world by name cannot
    // find one of its objects once the new map stands.
    if (engine::GameObject* old = gameScene.get()) gameObject()->world().DestroyImmediate(old);
    gameScene = {};
    needSetScene = false;
    scene_Name = currChapterConfig ? currChapterConfig->scene.value_or("") : std::string();
    const std::string path = "Prefabs/Maps/" + scene_Name;
    engine::GameObject* map = engine::Instantiate(path, nullptr);
    if (!map) {
      // The next load tries again rather than keep a map that is not there.
      needSetScene = true;
      throw std::runtime_error("the map " + path + " could not be built (see the log)");
    }
    // The map's still meshes draw merged; whatever a script moves or hides later
    // leaves the merge by itself.
    map->AddComponent<engine::StaticBatch>();
    gameScene = map;
    SetSceneLoaded();
  }
  if (isHomeView)
    SetCameraPos(true);
  else
    StartGame();
}

void GameManager::SetSceneLoaded() {
  engine::GameObject* map = gameScene.get();
  // Searches inside the loaded map, or through the whole world when gameScene is empty.
  engine::GameObject* show1 =
      map ? map->FindInDescendants("Show1") : gameObject()->world().FindIncludingInactive("Show1");
  if (!show1) throw std::runtime_error("the map " + scene_Name + " has no object \"Show1\"");
  cameraParent = RequireChild(show1, "CameraParent", "\"Show1\"");
  engine::GameObject* camObject = RequireChild(cameraParent.get(), "Main Camera", "\"CameraParent\"");
  mainCamera = camObject->GetComponent<engine::Camera>();
  if (!mainCamera) throw std::runtime_error("\"Main Camera\" of the map " + scene_Name + " has no camera");
  // The map's own placement is recorded before SetCameraPos and MoveSight change it, because each
  // battle is set up again from these values. A call after the camera has moved would record the
  // moved pose instead.
  cameraParentRot_Y = cameraParent->transform().localEulerAngles.y;
  battleScene_Camera_Rot_X = camObject->transform().localEulerAngles.x;
  battleScene_Camera_Pos = cameraParent->transform().localPosition;
  if (!warning_SP3) {
    engine::GameObject* warning = map ? map->FindInDescendants("Warning") : nullptr;
    warning_SP3 = warning ? warning : gameObject()->world().FindIncludingInactive("Warning");
  }
}

void GameManager::SetSceneLoaded_InHomeView() {
  SetSceneLoaded();
  SetCameraPos(true);
}

void GameManager::SetSceneLoaded_InBattle() {
  SetSceneLoaded();
  StartGame();
}

// --- placements and aiming ------------------------------------------------------

void GameManager::SetCameraPos(bool isHomeView) {
  engine::GameObject* pivot = cameraParent.get();
  engine::GameObject* rig = player.get();
  engine::Camera* cam = mainCamera.get();
  if (!pivot || !rig || !cam) return;
  // Drops the yaw that aiming added, so each placement starts from the map's own direction. The
  // rig takes the same yaw, which keeps gun and camera facing one way.
  pivot->transform().localEulerAngles = {0.f, cameraParentRot_Y, 0.f};
  rig->transform().localEulerAngles = {0.f, pivot->transform().localEulerAngles.y, 0.f};
  if (isHomeView) {
    SetActive(model, true);
    SetActive(gunParent, false);
    SetActive(warning_SP3, false);
    cam->transform().localEulerAngles = {startScene_Camera_Rot_X, 0.f, 0.f};
    pivot->transform().localPosition = startScene_Camera_Pos;
    rig->transform().localPosition = pivot->transform().localPosition;
    if (engine::GameObject* m = model.get()) m->transform().SetPosition(kHomeModelPosition);
  } else {
    SetActive(model, false);
    SetActive(gunParent, true);
    SetActive(warning_SP3, true);
    cam->transform().localEulerAngles = {battleScene_Camera_Rot_X, 0.f, 0.f};
    pivot->transform().localPosition = battleScene_Camera_Pos;
    rig->transform().localPosition = pivot->transform().localPosition;
    // Applied after the position was copied afresh from the pivot, so the offset does not add up
    // from battle to battle.
    rig->transform().Translate(kBattleRigOffset);
  }
}

void GameManager::BindAimingPad() {
  engine::ui::Image* pad = Screens().BattleHud().sp_JoyStick.get();
  if (!pad) return;
  engine::ui::PointerListener* l = engine::ui::PointerListener::Get(pad->gameObject());
  const engine::Ref<GameManager> self(this);
  // Wraps a handler in a callback that holds a weak handle, so an event that arrives after the
  // controller is gone does nothing.
  auto to = [self](void (GameManager::*handler)(engine::ui::PointerEventData&)) {
    return [self, handler](engine::ui::PointerEventData& e) {
      if (GameManager* gm = self.get()) (gm->*handler)(e);
    };
  };
  // The handlers are assigned rather than added, so binding again at each battle start replaces
  // them and no event is handled twice.
  l->onDown = to(&GameManager::FireDown);
  l->onUp = to(&GameManager::FireUp);
  l->onBeginDrag = to(&GameManager::EnterAiming);
  l->onEndDrag = to(&GameManager::ExiteAiming);
  l->onDrag = to(&GameManager::MouseLook);
}

void GameManager::FireDown(engine::ui::PointerEventData&) { _isAiming = true; }

void GameManager::FireUp(engine::ui::PointerEventData&) { _isAiming = false; }

void GameManager::ExiteAiming(engine::ui::PointerEventData&) {}

// Takes the drag's starting point. Without it the first MouseLook would measure from where the
// previous drag ended, and the sight would jump.
void GameManager::EnterAiming(engine::ui::PointerEventData&) { RecordMousePos(); }

void GameManager::RecordMousePos() {
  const engine::vec2 p = gameObject()->world().input().pointerPosition();
  lastMouseX = p.x;
  lastMouseY = p.y;
}

void GameManager::MouseLook(engine::ui::PointerEventData&) {
  const engine::vec2 p = gameObject()->world().input().pointerPosition();
  // Measured from the previous event and not from the start of the drag, because MoveSight adds
  // each move to where the sight is now.
  const float dx = p.x - lastMouseX;
  const float dy = p.y - lastMouseY;
  lastMouseX = p.x;
  lastMouseY = p.y;
  const float sensitivity = PlayerOptions::Instance().aimSensitivity();
  MoveSight(dx * sensitivity, dy * sensitivity);
}

void GameManager::MoveSight(float dx, float dy) {
  if (dx == 0.f && dy == 0.f) return;
  engine::ui::Image* sight = Screens().BattleHud().img_FrontSight.get();
  if (!sight) return;
  engine::RectTransform* rt = sight->gameObject()->rectTransform();
  const float sx = rt->anchoredPosition.x;
  const float sy = rt->anchoredPosition.y;
  const float nx = Util::clamp(sx + dx, -kSightMaxX, kSightMaxX);
  const float ny = Util::clamp(sy + dy, -kSightMaxY, kSightMaxY);
  rt->SetAnchoredPosition({nx, ny});
  // The turn follows the move that was left after clamping, not the one asked for. With the sight
  // 10 units short of its right limit, a move of 30 turns the view by 10 units' worth, and at the
  // limit nothing turns, so sight and view stay in step.
  const float yawDelta = (nx - sx) * kYawPerUnit;
  if (engine::GameObject* rig = player.get()) rig->transform().localEulerAngles += engine::vec3{0.f, yawDelta, 0.f};
  // The gun's pitch is set outright from the sight's height, while rig and camera add up
  // differences: a height of 113.6 gives 113.6 / 1136 * -50 = -5 degrees.
  if (engine::GameObject* gp = gunParent.get()) gp->transform().localEulerAngles = {ny / 1136.f * -50.f, 0.f, 0.f};
  if (engine::GameObject* pivot = cameraParent.get())
    pivot->transform().localEulerAngles += engine::vec3{0.f, yawDelta, 0.f};
  if (engine::Camera* cam = mainCamera.get())
    cam->transform().localEulerAngles += engine::vec3{(ny - sy) * kPitchPerUnit, 0.f, 0.f};
}

bool GameManager::AimingPadReached() {
  engine::ui::Image* pad = Screens().BattleHud().sp_JoyStick.get();
  // Asks whether a drag begun on the pad would get through to it. With no pad the answer is false,
  // and then keys and sticks do nothing either.
  return pad && engine::ui::TouchReaches(pad->gameObject(), engine::ui::PointerEventKind::BeginDrag);
}

void GameManager::ReadGameActions() {
  const engine::Input& input = gameObject()->world().input();
  // Outside a running battle the fire action holds nothing, so a Space or trigger
  // still down when a battle ends does not fire into the next one's first frame.
  // In auto-fire the gun fires without being held, so the action holds nothing there.
  const bool running = !_isGamePaused && Screens().BattleViewActive();
  // Keys and sticks stand in for the aiming pad: where a touch on the pad is held back
  // (the tutorial's mask), so are they.
  const GunRuntime* g = gunRuntime.get();
  const engine::vec2 aim = input.aim();
  const bool fire = running && g && g->IsAuto() && input.GetAction(engine::Action::Fire);
  // The pad is tested only when there is a key or stick input to hold back, so idle frames skip
  // the lookup.
  const bool padReached = (fire || (running && (aim.x != 0.f || aim.y != 0.f))) && AimingPadReached();
  // Written before the early return below, so a pause, a released key or a covered pad drops the
  // hold in the same frame.
  fireHeld_ = fire && padReached;
  if (!running || !padReached) return;
  // A stick gives a speed, so its move is scaled by the frame time; a drag in MouseLook is already
  // a distance and is not.
  const float units = kAimRateUnits * PlayerOptions::Instance().aimSensitivity() *
                      static_cast<float>(gameObject()->world().deltaTime());
  MoveSight(aim.x * units, aim.y * units);
}

// --- the battle -----------------------------------------------------------------

void GameManager::StartGame() {
  IBattleScreens& screens = Screens();
  if (ZombieManager* zm = ZombieManager::Instance()) zm->GenerateZombie();
  const BattleHudWidgets hud = screens.BattleHud();
  if (engine::GameObject* hearts = hud.box_Hearts.get())
    for (engine::GameObject* heart : hearts->children()) heart->SetActive(true);
  // Has to agree with the hearts just shown, because PlayerMinusHeart uses this count as the index
  // of the next heart to hide.
  minusedHeart = 0;
  ZombieRuntime::ResetStatistics();
  // The sight goes to the middle and SetCameraPos below puts the view back to the map's placement.
  // Both are needed, since MoveSight turns the view only by differences and would carry an old
  // offset along.
  if (engine::ui::Image* sight = hud.img_FrontSight.get())
    sight->gameObject()->rectTransform()->SetAnchoredPosition({0, 0});
  _isResurrected_this_Round = false;
  _isGamePaused = false;
  pausedByHide_ = false;
  battleWon_ = false;
  battleMemoryHeld_ = true;
  BindAimingPad();
  SetCameraPos(false);
  if (GunRuntime* g = gunRuntime.get()) g->SwitchGun();
  screens.HideHomeView();
  screens.HideTomorrowGiftView();
  screens.ShowBattleView();
  screens.RefreshPushLevelView();
  screens.CurrencyViewToTop();
  // Items left from an earlier battle are taken off the list before UpdateGame can tick them in
  // this one.
  ClearCombatItems();
  GameSave& save = GameDataManager::gameSave;
  if (save.currPushLevel == 1) save.selectedGunId = FirstBattleGunOwned(save);
  const auto& trials = ConfigManager::Instance().TryGunconfigs;
  // Chapter 1 reads row 0, and a chapter past the table has no trial. The signed type turns
  // chapter 0 into -1, which the test below refuses, where an unsigned one would wrap.
  const long long trialIndex = static_cast<long long>(save.currPushLevel) - 1;
  if (trialIndex >= 0 && trialIndex < static_cast<long long>(trials.size())) {
    const auto& trial = trials[static_cast<size_t>(trialIndex)];
    // A GunId of 0 counts as no trial. The offer comes after the battle was set up above, so
    // PauseGame also halts the zombies already made while the offer is open.
    if (trial && trial->GunId != 0) {
      PauseGame();
      screens.ShowTryGunView(trial->GunId);
    }
  }
  const std::array<int, 3> superGuns = screens.GetSuperGun();
  // Fills only the empty slots, those holding 0, and leaves guns already there alone. NowHaveGuns
  // must not have more slots than the three in superGuns.
  for (size_t i = 0; i < save.NowHaveGuns.size(); ++i)
    if (save.NowHaveGuns[i] == 0) save.NowHaveGuns[i] = superGuns[i];
  screens.RefrishSwitchGun();
  screens.RefrishItem();
  engine::Log::Info("换枪测试11111" + std::to_string(save.selectedGunId));
}

void GameManager::Update() {
  // The order counts: a loss of focus pauses the battle before keys are read or anything is ticked
  // in this frame, and key aiming moves the sight before AimAndFire runs.
  HandleAppEvents();
  ReadGameActions();
  UpdateGame();
  EixtDetection();
}

void GameManager::UpdateGame() {
  // Read once per frame: when a buff or a shot below pauses or ends the battle, the remaining
  // steps of this frame still run.
  if (_isGamePaused) return;
  BuffManager::Instance().UpdateBuff();
  GunRuntime* g = gunRuntime.get();
  if (g) g->AimAndFire();
  // An item's update may end the battle or add items: walk the list as it was.
  const auto items = allCombatItemArray;
  for (const auto& item : items)
    if (item) item->EffectUpdate();
  // No drop is made during a reload; with no gun at all the drop is still tried.
  if (!g || !g->isReloading) MakeDrop();
}

void GameManager::HandleAppEvents() {
  for (engine::AppEvent e : gameObject()->world().input().appEvents()) {
    // Events are handled in the order they came, so a loss and a return of focus within one frame
    // pause and then resume. Whatever is not one of these two counts as a return.
    if (e == engine::AppEvent::FocusLost || e == engine::AppEvent::Background)
      OnHideGame();
    else
      OnShowGame();
  }
}

void GameManager::EixtDetection() {
  const double now = gameObject()->world().time();
  if (gameObject()->world().input().GetKeyDown(engine::Key::Back)) {
    // In a battle the back key leads home and does not count as the first of the two presses that
    // quit.
    if (Screens().BattleViewActive()) {
      Screens().BattleBackToHomeView();
    } else if (exit_IsTiming) {
      engine::Log::Info("Quit: back pressed twice");
      gameObject()->world().RequestQuit();
    } else {
      exit_CountDown = now;
      exit_IsTiming = true;
      engine::Log::Info("再按退出！");
    }
  }
  // Tested after the key, so a second press in the very frame in which the window runs out still
  // quits.
  if (exit_IsTiming && now > exit_CountDown + kExitWindow) {
    exit_IsTiming = false;
    exit_CountDown = 0;
  }
}

void GameManager::PauseGame() {
  _isGamePaused = true;
  // The flag by itself stops only what UpdateGame ticks; the walking of the zombies and the loop
  // that makes new ones have to be stopped separately.
  if (ZombieManager* zm = ZombieManager::Instance()) {
    for (ZombieRuntime* z : zm->LiveZombies()) z->canWalk = false;
    zm->StopCor_Loop_Generate_Zombie();
  }
}

void GameManager::GameContinue() {
  // Turned away outside a battle, and also while it is running, where the spawn loop would be
  // started again without having been stopped.
  if (!Screens().BattleViewActive() || !_isGamePaused) return;
  _isGamePaused = false;
  // Any resume settles the hiding as well; otherwise a later OnShowGame could resume a battle that
  // was paused again for another reason.
  pausedByHide_ = false;
  if (ZombieManager* zm = ZombieManager::Instance()) {
    for (ZombieRuntime* z : zm->LiveZombies()) z->TurnToWalk();
    zm->StartCor_Loop_Generate_Zombie();
  }
}

void GameManager::GameOver() {
  // Halts the walkers but leaves _isGamePaused and the spawn loop alone, unlike PauseGame.
  if (ZombieManager* zm = ZombieManager::Instance())
    for (ZombieRuntime* z : zm->LiveZombies()) z->canWalk = false;
}

void GameManager::OnShowGame() {
  // Resume only what hiding paused: a battle paused by the settings panel, the
  // revive offer, the trial offer or a video stays paused.
  if (!pausedByHide_) return;
  pausedByHide_ = false;
  GameContinue();
}

void GameManager::OnHideGame() {
  // Has to come before PauseGame, which sets the flag tested here. When two hiding events follow
  // each other, the second finds the battle paused and leaves the mark as the first set it.
  if (!_isGamePaused && Screens().BattleViewActive()) pausedByHide_ = true;
  PauseGame();
}

void GameManager::PlayerMinusHeart() {
  IBattleScreens& screens = Screens();
  if (needCombatGuide || screens.GameGuideViewActive()) return;
  engine::GameObject* hearts = screens.BattleHud().box_Hearts.get();
  if (!hearts) return;
  const int heartCount = static_cast<int>(hearts->childCount());
  if (minusedHeart < heartCount) {
    // Hearts go from child 0 up: with three of them, the third hit hides child 2 and brings the
    // count to 3, which the test below takes as defeat.
    hearts->GetChild(static_cast<size_t>(minusedHeart))->SetActive(false);
    ++minusedHeart;
  }
  if (minusedHeart != heartCount) return;
  GameOver();
  SoundManager::Instance().PlaySound(SoundManager::Lost);
  // Until the player has been revived once in this battle, a defeat only offers the revival. The
  // lost result and the save below come with a defeat after that.
  if (!IsResurrected_this_Round()) {
    screens.ShowResurrectionView();
    return;
  }
  PauseGame();
  SoundManager::Instance().PlaySound(SoundManager::Lost);
  screens.ShowWinView(ZombieRuntime::KilheadNum, ZombieRuntime::KilNum, ZombieRuntime::earned_Gold_SingleBattle,
                      ZombieRuntime::earned_Diamond_SingleBattle, false);
  GameDataManager::SaveLocalData();
}

void GameManager::GameOver_Win() {
  // Once per battle: the chapter's reward and advance are paid by the first call.
  if (battleWon_) return;
  battleWon_ = true;
  HaveDrop = true;
  IBattleScreens& screens = Screens();
  screens.ShowZombinBlood(false);
  SoundManager::Instance().PlaySound(SoundManager::Win);
  GameDataManager::MissionAddProgress(EMissionType::_2_PassChapter, 1);
  GameSave& save = GameDataManager::gameSave;
  // Comes before the unlock test, which therefore goes by the chapter now reached: winning chapter
  // 9 makes this 10 and unlocks the SCAR. The test is for equality, so later chapters do not
  // unlock it again.
  save.currPushLevel += 1;
  for (const ChapterUnlock& u : kChapterUnlocks)
    if (save.currPushLevel == u.chapter) GameDataManager::UnlockGun(u.gun);
  GameDataManager::SaveLocalData();
  PauseGame();
  // currChapterConfig is still the chapter just won although currPushLevel has moved on, since
  // only LoadChapterConfig replaces it.
  const int coins = currChapterConfig ? currChapterConfig->levelCoins : 0;
  const int diamonds = currChapterConfig ? currChapterConfig->levelDiamond : 0;
  GameDataManager::AddGold(coins);
  // The reward is added to the battle's own totals too, so the win view shows it together with
  // what was earned during the fight.
  ZombieRuntime::earned_Gold_SingleBattle += coins;
  GameDataManager::AddDiamond(diamonds);
  ZombieRuntime::earned_Diamond_SingleBattle += diamonds;
  engine::Log::Info("钻石" + std::to_string(diamonds));
  screens.ShowWinView(ZombieRuntime::KilheadNum, ZombieRuntime::KilNum, ZombieRuntime::earned_Gold_SingleBattle,
                      ZombieRuntime::earned_Diamond_SingleBattle, true);
  // PauseGame has already stopped the spawn loop, so it does not add zombies to the field while
  // that is being cleared.
  if (ZombieManager* zm = ZombieManager::Instance()) zm->ClearAllZombie();
  // Most of the battle is gone now; its last corpses go back when the next one is set up.
  engine::ReleaseFreedMemory();
}

void GameManager::BackToHomeView() {
  IBattleScreens& screens = Screens();
  HaveDrop = true;
  if (GunRuntime* g = gunRuntime.get()) SetActive(g->muzzleFlashSP3, false);
  SetCameraPos(true);
  _isGamePaused = true;
  // Without this, focus coming back at home could still count as the end of a pause caused by
  // hiding.
  pausedByHide_ = false;
  if (ZombieManager* zm = ZombieManager::Instance()) {
    zm->ClearAllZombie();
    zm->ClearCorpses();
  }
  ReleaseBattleMemory();
  ResetData_SingleBattle();
  screens.HideBattleView();
  screens.ShowHomeView();
  screens.ShowTomorrowGiftView();
  screens.RefreshPushLevelView();
  screens.CurrencyViewToTop();
  screens.HideGameGuideView();
  needCombatGuide = false;
}

void GameManager::ReleaseBattleMemory() {
  // Both the return home and the loading of a chapter come here. The flag lets the first of them
  // do the work, and the others return until StartGame sets it again.
  if (!battleMemoryHeld_) return;
  battleMemoryHeld_ = false;
  engine::ReleaseFreedMemory();
}

void GameManager::ResetData_SingleBattle() {
  BuffManager& buffs = BuffManager::Instance();
  buffs.ClearAllBuff();
  buffs.usedFastReload = false;
  // One grenade was added by the pickup and one is taken back. The flag is lowered at once, so a
  // second reset takes nothing more.
  if (ReduceOneBoom) {
    GameDataManager::AddCombatItem(ECombatItemType::Grenade, -1);
    ReduceOneBoom = false;
  }
  // A pickup that nobody shot must not lie on the field of the next battle.
  if (engine::GameObject* drop = DropObject.get()) engine::Destroy(drop);
  DropObject = {};
  GunRuntime* g = gunRuntime.get();
  if (g) g->isFastReload = false;
  if (isSwitchGun && g) g->gunID = GameDataManager::gameSave.selectedGunId;
  if (isStartBuffer) {
    Screens().CleanPie();
    isStartBuffer = false;
  }
  isTryGun = false;
  ClearCombatItems();
  if (g) {
    g->gunDataDic.clear();
    g->ResetAmmoNum();
  }
}

void GameManager::vibrateShort(std::function<void()>, std::function<void()>, std::function<void()>) {
  if (GameDataManager::gameSave.openVibrate) Vibration::VibrateShort();
}

void GameManager::vibrateLong(std::function<void()>, std::function<void()>, std::function<void()>) {}

// --- combat items and the drop ---------------------------------------------------

void GameManager::UseCombatItem(int id) {
  engine::Log::Info("使用物品");
  if (GunRuntime* g = gunRuntime.get()) g->UseCombatItem();
  // Taken from the pool now but started only when the throw is over: its timers count from that
  // moment, and the floor point is the one under the sight then, not at the press.
  std::shared_ptr<CombatItemBase> item = GenerateCombatItem(id);
  // The timer owns the item through its shared pointer and holds the controller only weakly, so it
  // keeps the one alive and copes with the loss of the other.
  gameObject()->world().timers().Once(
      GunRuntime::kThrowSeconds,
      [self = engine::Ref<GameManager>(this), item] {
        GameManager* gm = self.get();
        if (!gm) return;
        if (item) {
          // The item is started before it is listed, because UpdateGame ticks whatever is in the
          // list and Fly needs the target and speed that EffectStart sets.
          item->EffectStart();
          gm->allCombatItemArray.push_back(item);
        }
        GameDataManager::MissionAddProgress(EMissionType::_3_UseCombatItem, 1);
        // Stands outside the test for an item, so SwitchGun runs even for an id that made none.
        if (GunRuntime* g = gm->gunRuntime.get()) g->SwitchGun();
        gm->needCombatGuide = false;
      },
      engine::TimerOwner{{}, this->id(), "combatItem"});
}

std::shared_ptr<CombatItemBase> GameManager::GenerateCombatItem(int id) {
  switch (id) {
    case CI_Grenade::kItemId: return Pool::GetItemByClass<CI_Grenade>(CI_Grenade::kSign);
    case CI_Molotov::kItemId: return Pool::GetItemByClass<CI_Molotov>(CI_Molotov::kSign);
    case Cl_Landmine::kItemId: return Pool::GetItemByClass<Cl_Landmine>(Cl_Landmine::kSign);
    default: return nullptr;
  }
}

void GameManager::ClearCombatItems() {
  // The list is moved aside first, so nothing that LeaveBattle does to allCombatItemArray can
  // disturb this walk. The clear() then gives the moved-from vector a known, empty state.
  const auto items = std::move(allCombatItemArray);
  allCombatItemArray.clear();
  for (const auto& item : items)
    if (item) item->LeaveBattle();
}

void GameManager::MakeDrop() {
  const int chapter = GameDataManager::gameSave.currPushLevel;
  const auto row = ConfigManager::Instance().GetGunBuffConfig(chapter);
  // HaveDrop means that a drop is still to come, not that one lies on the field. It is spent
  // further down and set again when the battle is won or left.
  if (!row || !HaveDrop) return;
  const ZombieManager* zm = ZombieManager::Instance();
  if (!zm || zm->LiveCount() <= kDropAfterZombies) return;
  const int kind = Util::GetRandomInt(1, 4);
  int area[4] = {0, 0, 0, 0};
  // Tested for each kind of drop, even the heart and the fast reload, which do not use the area.
  if (!ParseDropArea(row->Area, area)) {
    // A row the drop cannot place makes no drop this battle rather than one a frame.
    engine::Log::Error("The lent-gun row for chapter " + std::to_string(chapter) + " has an unusable Area \"" +
                       row->Area + "\"; no drop in this battle");
    HaveDrop = false;
    return;
  }
  // The area lists both minimums before both maximums, so x uses entries 0 and 2 and z uses 1 and
  // 3: "0,5,10,20" puts x between 0 and 10 and z between 5 and 20.
  const int x = Util::GetRandomInt(area[0], area[2]);
  const int z = Util::GetRandomInt(area[1], area[3]);
  std::string path;
  engine::vec3 at{static_cast<float>(x), kDropHeight, static_cast<float>(z)};
  switch (kind) {
    case 1:
      path = "FX/RedHeart";
      at = kHeartDropPosition;
      break;
    case 2: path = "FX/DropGrenade"; break;
    case 3: path = "FX/" + row->Model; break;
    default: {
      // This kind has no pickup to shoot: the buff starts at once, and the return skips the making
      // of an object. isStartBuffer tells ResetData_SingleBattle to clean the pie if it is still
      // set when the battle is left.
      auto buff = std::make_shared<Buff_FastReload>();
      buff->EffectStart();
      BuffManager::Instance().usedFastReload = true;
      isStartBuffer = true;
      HaveDrop = false;
      return;
    }
  }
  // Spent before the object is made, so a template that fails is logged once and not again on each
  // frame.
  HaveDrop = false;
  engine::GameObject* drop = engine::Instantiate(path, nullptr);
  if (!drop) {
    engine::Log::Error("The drop \"" + path + "\" could not be made");
    return;
  }
  drop->transform().localPosition = at;
  drop->transform().localEulerAngles = engine::vec3(0.f);
  if (kind == 1)
    drop->AddComponent<AddBlood>();
  else if (kind == 2)
    drop->AddComponent<AddBoom>();
  else
    drop->AddComponent<AddGun>();
  // Kept so that ResetData_SingleBattle can remove the pickup if it was never taken.
  DropObject = drop;
}

// --- the save's side ------------------------------------------------------------

std::shared_ptr<ChapterConfig> GameManager::CurrentChapterOrPick() {
  // Can still return null, because LoadChapterConfig picks nothing from an empty table.
  if (!currChapterConfig) LoadChapterConfig();
  return currChapterConfig;
}

void GameManager::OnFirstRun() {
  needRecruitGift = true;
  // While this flag is up PlayerMinusHeart takes no hearts; the first combat item thrown or the
  // return home lowers it.
  needCombatGuide = true;
  needMolotovGuide = true;
  needLandmineGuide = true;
}

// --- dump -----------------------------------------------------------------------

nlohmann::ordered_json GameManager::DumpState() const {
  // ordered_json keeps the keys in the order they are added, so two dumps can be compared line by
  // line.
  nlohmann::ordered_json j;
  j["paused"] = _isGamePaused;
  j["aiming"] = IsAiming();
  j["scene"] = scene_Name;
  j["chapter"] = currChapterConfig ? currChapterConfig->id : 0;
  j["minusedHeart"] = minusedHeart;
  j["resurrected"] = _isResurrected_this_Round;
  j["firstRunFlags"] = {{"needRecruitGift", needRecruitGift},
                        {"needCombatGuide", needCombatGuide},
                        {"needMolotovGuide", needMolotovGuide},
                        {"needLandmineGuide", needLandmineGuide}};
  nlohmann::ordered_json cam;
  cam["placementYaw"] = cameraParentRot_Y;
  cam["placementPitch"] = battleScene_Camera_Rot_X;
  // A camera, rig, gun or zombie manager that is absent leaves its keys out, so a reader of the
  // dump has to expect them missing.
  if (const engine::GameObject* pivot = cameraParent.get()) {
    cam["pivotPosition"] = Vec(pivot->transform().localPosition);
    cam["pivotYaw"] = pivot->transform().localEulerAngles.y;
  }
  if (const engine::Camera* c = mainCamera.get()) cam["cameraPitch"] = c->transform().localEulerAngles.x;
  if (const engine::GameObject* rig = player.get()) {
    cam["playerPosition"] = Vec(rig->transform().localPosition);
    cam["playerYaw"] = rig->transform().localEulerAngles.y;
  }
  if (const engine::GameObject* gp = gunParent.get()) cam["gunParentPitch"] = gp->transform().localEulerAngles.x;
  j["camera"] = cam;
  if (const GunRuntime* g = gunRuntime.get()) {
    nlohmann::ordered_json gj;
    gj["gunID"] = g->gunID;
    gj["inHand"] = g->gunConfig ? g->gunConfig->id : 0;
    gj["model"] = g->gunModelSP3 ? g->gunModelSP3->name() : std::string();
    gj["currAmmo"] = g->CurrAmmo();
    gj["isReloading"] = g->isReloading;
    gj["needReloading"] = g->needReloading;
    gj["isAuto"] = g->IsAuto();
    j["gun"] = gj;
  }
  if (const ZombieManager* zm = ZombieManager::Instance()) {
    j["waveCount"] = zm->waveCount;
    j["zombies"] = zm->LiveCount();
  }
  j["haveDrop"] = HaveDrop;
  const engine::GameObject* drop = DropObject.get();
  // Empty when no pickup was made or the handle no longer finds it.
  j["drop"] = drop ? drop->name() : std::string();
  j["fastReload"] = isStartBuffer;
  j["combatItems"] = allCombatItemArray.size();
  return j;
}

}  // namespace holdout
