#pragma once
// BattleStage: the game's first scene on the staged assets, launched as the app does,
// with a chapter-2 battle running on its map and the field filled by hand: a given
// number of zombies walking toward the line in the chapter's lane (a tenth of them in
// a file straight ahead, where the front sight's ray always meets one), too tough to
// die, and a gun that fires every frame. Sound and vibration go nowhere.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// Counting under callgrind (--collect-atstart=no) toggled around the measured frames;
// nothing without valgrind's header.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HOLDOUT_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define HOLDOUT_COLLECT()
#endif

#include "app/register_game.h"
#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/resources/instantiate.h"
#include "engine/scene3d/camera.h"
#include "engine/ui/canvas.h"
#include "meta/CheckingView2.h"
#include "platform/SoundManager.h"
#include "platform/Vibration.h"
#include "ui/BattleView.h"
#include "ui/GameGuideView.h"
#include "ui/TryGunView.h"

#include <unistd.h>

namespace holdout::bench {

class BattleStage {
 public:
  static constexpr double kStep = 1.0 / 60.0;

  using WorldMaker = std::function<std::unique_ptr<engine::World>(const engine::WorldOptions&)>;

  // The World comes from make (a headless one by default; one with a renderer system
  // for the drawn frame).
  explicit BattleStage(const WorldMaker& make = {}) {
    Prepare();
    const engine::WorldOptions o = Options(dataDir_);
    world_ = make ? make(o) : std::make_unique<engine::World>(o);
    Launch();
  }
  ~BattleStage() {
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  static std::filesystem::path MakeDataDir() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("holdout-battle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }
  static engine::WorldOptions Options(const std::filesystem::path& dataDir, glm::ivec2 size = {640, 1136}) {
    // A World of its own data folder, its screen the design size.
    engine::WorldOptions o;
    o.assetRoot = HOLDOUT_ASSET_ROOT;
    o.dataDir = dataDir;
    o.seed = 4242;
    o.screenSize = size;
    return o;
  }
  static void Prepare() {
    engine::Log::Init({engine::LogLevel::Error, {}, false});
    RegisterGameComponents();
  }

  engine::World& world() { return *world_; }
  GameManager& gm() { return *GameManager::Instance(); }
  ZombieManager& zm() { return *ZombieManager::Instance(); }
  GunRuntime& gun() { return *gm().gunRuntime.get(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Frame(kStep);
  }

  // zombies on the field, past their birth, walking; a gun firing every frame.
  void Fill(int zombies) {
    ZombieManager& z = zm();
    z.ClearAllZombie();
    auto row = ConfigManager::Instance().GetZombieConfigByID(10101);
    for (int i = 0; i < zombies; ++i) {
      const bool ahead = i % 10 == 0;
      const float x = ahead ? 0.f : engine::Random::Range(-6.f, 6.f);
      const float zPos = ahead ? 46.f + static_cast<float>(i / 10) * 4.f : engine::Random::Range(40.f, 100.f);
      engine::GameObject* o = engine::Instantiate("Zombies/" + row->modelName, nullptr);
      o->transform().localPosition = {x, 0.f, zPos};
      o->transform().localEulerAngles = {0.f, gm().cameraParentRot_Y + 180.f, 0.f};
      auto* r = o->AddComponent<ZombieRuntime>();
      r->Init(o, row);
      r->hp = r->Maxhp = 1 << 30;
      z.zombiesArray.push_back(engine::Ref<ZombieRuntime>(r));
    }
    // Past the births, then the sight on the file ahead.
    Step(static_cast<int>(ZombieRuntime::kBirthSeconds / kStep) + 2);
    AimAt({0.f, 1.1f, 50.f});
    auto cfg = std::make_shared<GunConfig>(*gun().gunConfig);
    cfg->fireRate = 0.f;
    cfg->MaxAmmo = 1 << 30;
    gun().gunConfig = cfg;
    gun().PauseReloading();
    gun().ResetAmmoNum();
    gun().needReloading = false;
  }
  void AimAt(engine::vec3 world) {
    const engine::vec3 s = gm().mainCamera->WorldToScreenPoint(world);
    engine::GameObject* sight = BattleView::Instance()->img_FrontSight->gameObject();
    sight->rectTransform()->SetAnchoredPosition(engine::ui::ScreenToLocal(sight->parent(), {s.x, s.y}));
  }
  size_t LiveZombies() { return zm().LiveZombies().size(); }

 private:
  void Launch() {
    engine::IAudio* a = &audio_;
    SoundManager::Hooks hooks;
    hooks.audio = [a] { return a; };
    SoundManager::Instance().SetHooks(std::move(hooks));
    Vibration::SetPlatform(&platform_);
    engine::Instantiate("Scenes/Main");
    Step();
    if (CheckingView2* checkIn = CheckingView2::Instance()) checkIn->ToHide();
    // The home screen's first-run guide would stay over the battle started from here
    // by hand; a player meets the battle with it put away.
    if (GameGuideView* guide = GameGuideView::Instance()) guide->ToHide();
    GameManager& g = gm();
    g.needCombatGuide = g.needMolotovGuide = g.needLandmineGuide = false;
    GameDataManager::gameSave.currPushLevel = 2;
    g.LoadChapterConfig();
    g.LoadScene(false);
    if (TryGunView* offer = TryGunView::Instance(); offer && offer->gameObject()->activeInHierarchy()) {
      offer->ToHide();
      g.GameContinue();
    }
  }

  std::filesystem::path dataDir_ = MakeDataDir();
  engine::NullAudio audio_;
  engine::NullPlatform platform_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace holdout::bench
