/*
 * Runs the player's gun: it equips a model with its animation family, keeps a round count per gun
 * id, reloads, and turns a ray from the front sight into damage, pickups and effects. Init picks
 * the gun id; SwitchGun must follow, since it loads the config row that firing and reloading read.
 * AimAndFire starts a requested reload, tests whether a shot is due, casts the ray and passes the
 * hits to WalkHits, which reaches Fire directly or through HitZombie. Fire spends the round and
 * requests a reload once the magazine is empty. Timers finish reloads and show hit effects, so
 * their callbacks first check that the component still exists.
 */
#include "battle/GunRuntime.h"

#include <algorithm>
#include <array>

#include "battle/DropPickups.h"
#include "battle/EffHit.h"
#include "battle/GameManager.h"
#include "battle/IBattleScreens.h"
#include "battle/Pool.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/binder.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/scene3d/camera.h"
#include "engine/ui/canvas.h"
#include "platform/SoundManager.h"

namespace holdout {
namespace {

// The last two numbers are the aim spread and the reload clip's length in seconds. The spread of
// 20 lets a shotgun's aim point stray by up to 20 on each screen axis; the other families aim dead
// centre.
constexpr std::array<GunFamily, 4> kFamilies{{
    {EGunType::HandGun, "Character_Handgun_Idle", "Character_Handgun_Shoot", "Character_Handgun_Reload", 0.f, 1.6f},
    {EGunType::Auto, "Character_Auto_Idle", "Character_Auto_SingleShot", "Character_Auto_Reload", 0.f, 2.0f},
    {EGunType::ShotGun, "Character_Shotgun_Idle", "Character_Shotgun_Shoot", "Character_Shotgun_Reload", 20.f, 1.0f},
    {EGunType::SubMachineGun, "Character_SubMachineGun_Idle", "Character_SubMachineGun_SingleShot",
     "Character_SubMachineGun_Reload", 0.f, 2.0f},
}};

// The name of a gun type for the log.
std::string GunTypeName(EGunType type) {
  switch (type) {
    case EGunType::HandGun: return "HandGun";
    case EGunType::Auto: return "Auto";
    case EGunType::ShotGun: return "ShotGun";
    case EGunType::SubMachineGun: return "SubMachineGun";
  }
  return std::to_string(static_cast<int>(type));
}

// Fetched afresh on each call, and empty when no screens are registered, so callers test the
// widget they need before using it.
BattleHudWidgets Hud() {
  IBattleScreens* s = IBattleScreens::Current();
  return s ? s->BattleHud() : BattleHudWidgets{};
}

}  // namespace

// The result points into the static table, so family_ can keep it for good. A type without an
// entry gives nullptr, and SwitchGun then leaves the previous family's clips and spread in place.
const GunFamily* FindGunFamily(EGunType type) {
  for (const GunFamily& f : kFamilies)
    if (f.type == type) return &f;
  return nullptr;
}

void GunRuntime::Bind(engine::Binder& binder) { binder.Object("gunGo", gunGo); }

// The flash starts under the player rig and moves to the gun model in SwitchGun. A saved selection
// of 0 falls back to the first owned gun; with none owned, gunID stays 0. Nothing is equipped
// here.
void GunRuntime::Init(engine::GameObject* ownerObject) {
  owner = ownerObject;
  GameManager* gm = GameManager::Instance();
  engine::GameObject* rig = gm ? gm->player.get() : nullptr;
  if (engine::GameObject* flash = engine::Instantiate("FX/MuzzleFlash", rig)) muzzleFlashSP3 = flash;
  animator = ownerObject ? ownerObject->GetComponent<engine::Animator>() : nullptr;
  const GameSave& save = GameDataManager::gameSave;
  gunID = save.selectedGunId;
  if (gunID == 0 && !save.myGunsID.empty()) gunID = save.myGunsID.front();
}

void GunRuntime::SwitchGun() {
  // Must run before gunConfig is replaced: the count is filed under the old row's id, and
  // afterwards it would land on the new gun.
  RecordAmmoCount();
  auto row = ConfigManager::Instance().GetGunConfigByID(gunID);
  if (!row) {
    // A data fault: keep the gun in hand rather than hold no gun at all.
    engine::Log::Error("No gun row for gun id " + std::to_string(gunID) + "; the gun in hand is unchanged");
    return;
  }
  gunConfig = row;
  // A gun held for the first time starts with a full magazine, which LoadAmmoCount then files. A
  // gun held before gets its old count back: leave it at 7 rounds and it returns with 7.
  if (!gunDataDic.contains(gunID) || isFastReload) ResetAmmoNum();
  LoadAmmoCount();
  // Only a request: the reload begins at the next AimAndFire, so the PauseReloading call below
  // does not cancel it.
  if (_currAmmo <= 0) needReloading = true;

  if (engine::GameObject* models = gunGo.get()) {
    engine::GameObject* shown = nullptr;
    for (engine::GameObject* child : models->children()) {
      const bool match = child->name() == gunConfig->modelName;
      child->SetActive(match);
      if (match) shown = child;
    }
    if (shown) gunModelSP3 = shown;
  }
  // Comes after the model choice because the muzzle offset is relative to the model now shown. The
  // flash is left inactive, so changing guns does not light it.
  if (engine::GameObject* flash = muzzleFlashSP3.get()) {
    if (engine::GameObject* model = gunModelSP3.get()) flash->SetParent(model, false);
    flash->transform().localPosition = gunConfig->muzzleFlash_LocalPos;
    flash->transform().localEulerAngles = {0.f, 180.f, 0.f};
    flash->SetActive(false);
  }
  engine::Log::Info("換槍槍的類型" + GunTypeName(gunConfig->gunType));

  if (const GunFamily* f = FindGunFamily(gunConfig->gunType)) {
    family_ = f;
    clipName_Idle = f->idle;
    clipName_Fire = f->fire;
    clipName_Reload = f->reload;
    if (engine::Animator* a = animator.get()) a->CrossFade(clipName_Idle, 0.05f);
    if (GameManager* gm = GameManager::Instance()) {
      const engine::vec3* pos = nullptr;
      switch (f->type) {
        case EGunType::HandGun: pos = &gm->handGun_LocalPos; break;
        case EGunType::Auto: pos = &gm->auto_LocalPos; break;
        case EGunType::ShotGun: pos = &gm->shotgun_LocalPos; break;
        case EGunType::SubMachineGun: pos = &gm->submachaine_LocalPos; break;
      }
      if (engine::GameObject* gp = gm->gunParent.get(); gp && pos) gp->transform().localPosition = *pos;
    }
    accuracy = f->accuracy;
  }
  // Needs the family set just above, whose clip length it divides.
  ResetReloadTime(gunConfig->changeClip);
  // Unlimited fire keeps its "-" through a gun change (a throw brings the gun back too).
  if (engine::ui::Text* t = Hud().txt_MaxAmmo.get())
    t->SetText(isFastReload ? "-" : std::to_string(gunConfig->MaxAmmo));
  IBattleScreens* screens = IBattleScreens::Current();
  if (screens && screens->BattleViewActive()) PlayGunSound(GunSound::Equip);
  // Stops the old gun's reload timer, which would otherwise fill the new gun's magazine when it
  // fired.
  PauseReloading();
}

void GunRuntime::SetIsAuto(bool value) {
  _isAuto = value;
  if (engine::ui::Image* label = Hud().img_AUTOText.get()) label->gameObject()->SetActive(value);
}

// During unlimited fire writes are dropped, so the count stays frozen and the HUD text is left
// alone. A negative count is stored as it is but shown as 0.
void GunRuntime::SetCurrAmmo(int value) {
  if (isFastReload) return;
  _currAmmo = value;
  if (engine::ui::Text* t = Hud().txt_CurrAmmo.get()) t->SetText(value < 0 ? "0" : std::to_string(value));
}

void GunRuntime::ResetAmmoNum() {
  if (gunConfig) SetCurrAmmo(gunConfig->MaxAmmo);
}

void GunRuntime::RecordAmmoCount() {
  if (!gunConfig) return;
  gunDataDic[gunConfig->id] = std::max(_currAmmo, 0);
}

// Restores the filed count for the current gun, or files the present one when the gun has no entry
// yet.
void GunRuntime::LoadAmmoCount() {
  if (!gunConfig) return;
  if (auto it = gunDataDic.find(gunConfig->id); it != gunDataDic.end())
    SetCurrAmmo(it->second);
  else
    gunDataDic[gunID] = std::max(_currAmmo, 0);
}

// Sets the animation speed so that the clip lasts as long as the reload: a 1.6 s clip with
// changeClip 0.8 plays at speed 2, and the time becomes 800 ms. A zero or negative changeClip
// would break the division, so the earlier values stay.
void GunRuntime::ResetReloadTime(float changeClip) {
  if (!family_ || changeClip <= 0.f) return;
  animator_Reload_Speed = family_->reloadClipLength / changeClip;
  animation_Reload_Time = changeClip * 1000.f;
}

void GunRuntime::ShowReloadIndicator(bool show) {
  if (engine::GameObject* indicator = Hud().ReloadPerfab.get()) indicator->SetActive(show);
}

void GunRuntime::PlayGunSound(GunSound which) const {
  if (!gunConfig) return;
  SoundManager& sound = SoundManager::Instance();
  GunSounds& s = sounds_;
  // The three clips are prepared together, again when the prefix changes or the sound manager no
  // longer holds the shoot clip, so ordinary shots reuse the handles.
  if (!sound.Holds(s.shoot) || s.prefix != gunConfig->audioPrefix) {
    s.prefix = gunConfig->audioPrefix;
    s.shoot = sound.PrepareGunSound(s.prefix + SoundManager::GunShootSuffix);
    s.reload = sound.PrepareGunSound(s.prefix + SoundManager::GunReloadSuffix);
    s.equip = sound.PrepareGunSound(s.prefix + SoundManager::GunEquipSuffix);
  }
  sound.Play(which == GunSound::Shoot ? s.shoot : which == GunSound::Reload ? s.reload : s.equip);
}

void GunRuntime::StartReload() {
  // Cleared first, so the next AimAndFire does not start the reload over.
  needReloading = false;
  ShowReloadIndicator(true);
  if (IBattleScreens* screens = IBattleScreens::Current()) screens->ReloadIng();
  if (engine::Animator* hudReload = Hud().Reload.get()) hudReload->Play("AmmoClip", 0.f);
  isReloading = true;
  engine::Animator* arms = animator.get();
  // A reload asked for through Reload(true) takes half the time: 2000 ms becomes 1000 ms for the
  // timer below.
  if (isSelfReloud) {
    if (arms) arms->speed = animator_Reload_Speed * 1.2f;
    animation_Reload_Time /= 2.f;
  } else if (arms) {
    arms->speed = animator_Reload_Speed;
  }
  if (arms) arms->CrossFade(clipName_Reload, 0.2f);
  PlayGunSound(GunSound::Reload);
  engine::Log::Info("换弹时间" + FormatFloat(animation_Reload_Time));
  engine::Ref<GunRuntime> self(this);
  timer_ReloadingDone = engine::World::Current()->timers().Once(
      animation_Reload_Time / 1000.0,
      [self] {
        if (GunRuntime* g = self.get()) g->ReloadingDone();
      },
      engine::TimerOwner{{}, id(), "reload"});
  // Undone only after the timer has taken the halved delay; otherwise the stored time would shrink
  // with each such reload.
  if (isSelfReloud) {
    isSelfReloud = false;
    animation_Reload_Time *= 2.f;
  }
}

// The magazine is filled here, at the end, so a reload cut short by PauseReloading adds no rounds.
void GunRuntime::ReloadingDone() {
  timer_ReloadingDone = {};
  ResetAmmoNum();
  ShowReloadIndicator(false);
  isReloading = false;
}

// Abandons a running reload and leaves both the round count and needReloading as they were.
void GunRuntime::PauseReloading() {
  if (!isReloading) return;
  isReloading = false;
  ShowReloadIndicator(false);
  if (engine::Animator* a = animator.get()) a->CrossFade(clipName_Idle, 0.05f);
  if (timer_ReloadingDone) engine::World::Current()->timers().Cancel(timer_ReloadingDone);
  timer_ReloadingDone = {};
}

// Sets flags for the next AimAndFire to act on. A request made while a reload runs does not queue
// a second one.
void GunRuntime::Reload(bool isReload) {
  if (isReload) isSelfReloud = true;
  if (!isReloading) needReloading = true;
}

// Withdraws a waiting request; a reload already running goes on.
void GunRuntime::NotReload() { needReloading = false; }

// Puts a gun in hand for a while. The id held before goes to NowGunId for SwitchGunBack, and into
// the save as the selected gun, so the save does not keep the lent one. A trial gun or the video
// minigun is not written there.
void GunRuntime::RandomGun(int GetgunID) {
  GameManager* gm = GameManager::Instance();
  if (gm) {
    gm->isSwitchGun = true;
    gm->NowGunId = gunID;
  }
  // Read before gunID is overwritten, since without a GameManager it is the one record of the
  // previous gun.
  const int returnTo = gm ? gm->NowGunId : gunID;
  gunID = GetgunID;
  SwitchGun();
  engine::Log::Info("换枪测试" + std::to_string(returnTo));
  if (gm && !gm->isTryGun && returnTo != kVideoMiniGun) GameDataManager::gameSave.selectedGunId = returnTo;
}

void GunRuntime::SwitchGunBack() {
  if (GameManager* gm = GameManager::Instance()) gunID = gm->NowGunId;
  SwitchGun();
}

void GunRuntime::UseCombatItem() {
  if (engine::Animator* arms = animator.get()) {
    // Fire and StartReload leave their own speeds on the animator, so the throw sets it back to
    // normal.
    arms->speed = 1.f;
    arms->CrossFade("GrenadeThrow", 0.2f);
  }
  // The gun is down for the throw: a shot would cut the throw short on screen.
  fireTimer = std::max(fireTimer, engine::World::Current()->time() + kThrowSeconds);
}

// With auto on, the aiming pad or fire action must be held; with it off, the gun shoots unasked
// once the sight rests on something WalkHits accepts. The timer comparison is strict, so the exact
// end of the wait still counts as waiting.
bool GunRuntime::CanFireNow() const {
  const GameManager* gm = GameManager::Instance();
  const bool wantsToFire = !IsAuto() || (gm && gm->IsAiming());
  return wantsToFire && engine::World::Current()->time() > fireTimer && !isReloading;
}

void GunRuntime::AimAndFire() {
  // Comes before the firing test: StartReload sets isReloading, which then blocks this frame's
  // shot.
  if (needReloading) StartReload();
  if (!CanFireNow()) return;
  engine::ui::Image* sight = Hud().img_FrontSight.get();
  engine::vec2 aim = sight ? engine::ui::ScreenCenter(sight->gameObject()) : engine::vec2(0.f);
  aim.x += Util::GetRandomFloat(-accuracy, accuracy);
  aim.y += Util::GetRandomFloat(-accuracy, accuracy);
  RayCast(aim, outs);
  // Hidden before the walk; HitZombie shows the bar again if the ray finds a zombie.
  if (IBattleScreens* screens = IBattleScreens::Current()) screens->ShowZombinBlood(false);
  WalkHits();
}

std::vector<engine::RaycastHit> GunRuntime::RayCast(engine::vec2 aimPoint) const {
  std::vector<engine::RaycastHit> hits;
  RayCast(aimPoint, hits);
  return hits;
}

void GunRuntime::RayCast(engine::vec2 aimPoint, std::vector<engine::RaycastHit>& hits) const {
  // Cleared ahead of the camera test, so a missing camera yields no hits instead of the last
  // shot's.
  hits.clear();
  const GameManager* gm = GameManager::Instance();
  const engine::Camera* cam = gm ? gm->mainCamera.get() : nullptr;
  if (!cam) return;
  engine::Physics::Get().RaycastAll(cam->ScreenPointToRay(aimPoint), kRayLength, engine::kAllLayers, hits);
}

namespace {

bool IsGunPickup(const std::string& name) {
  return name == "GrozaGun(Clone)" || name == "Mp5Gun(Clone)" || name == "PkmGun(Clone)";
}

engine::GameObject* RootOf(engine::GameObject* o) {
  while (o->parent()) o = o->parent();
  return o;
}

}  // namespace

// Decides what the shot meant, hit by hit. Pickups are collected without spending a round, scenery
// takes a shot and the walk goes on, and the first zombie not already dying ends it. A ray that
// meets nothing costs no round and makes no sound.
void GunRuntime::WalkHits() {
  IBattleScreens* screens = IBattleScreens::Current();
  // A hit may destroy what later hits name (a kill that wins clears the field): the
  // walk goes over its own copy and checks every collider as it comes. The copy is
  // taken out of walked_ while in use, so a walk started from inside this one gets its own.
  std::vector<engine::RaycastHit> hits = std::move(walked_);
  hits.assign(outs.begin(), outs.end());
  struct GiveBack {
    std::vector<engine::RaycastHit>& hits;
    std::vector<engine::RaycastHit>& to;
    ~GiveBack() { to = std::move(hits); }
  } giveBack{hits, walked_};
  for (const engine::RaycastHit& hit : hits) {
    engine::Collider* collider = hit.collider.get();
    if (!collider) {
      if (screens) screens->ShowZombinBlood(false);
      continue;
    }
    engine::GameObject* obj = collider->gameObject();
    const std::string& name = obj->name();
    const bool isHeadShot = name == "Head" || name == "Head_jnt";
    if (name == "DropGrenade(Clone)") {
      if (AddBoom* pickup = obj->GetComponentInParent<AddBoom>()) pickup->AddBooms();
      continue;
    }
    if (IsGunPickup(name)) {
      if (AddGun* pickup = obj->GetComponentInParent<AddGun>()) {
        pickup->SwitchGun();
        Invoke("SwitchGunBack", kLentGunSeconds, [this] { SwitchGunBack(); });
      }
      continue;
    }
    if (name == "RedHeart(Clone)") {
      if (AddBlood* pickup = obj->GetComponentInParent<AddBlood>()) pickup->AddPlayerHP();
      continue;
    }
    // With auto off the gun shoots by itself, so bare floor must not count as a target or it would
    // drain the magazine.
    if (name == "CrossLine" || (!IsAuto() && name == "Floor")) continue;
    // The collider may sit on a body part such as the head, so the component is looked for on the
    // struck object and then at the top of its hierarchy.
    ZombieRuntime* zombie = obj->GetComponent<ZombieRuntime>();
    if (!zombie) zombie = RootOf(obj)->GetComponent<ZombieRuntime>();
    if (!zombie) {
      Fire(hit.point);
      continue;
    }
    // A dying zombie does not stop the ray, so one standing behind it can still be hit.
    if (zombie->isPlayingDieAni) continue;
    HitZombie(*zombie, isHeadShot, hit.point);
    return;
  }
}

// Negative, because AddHP adds it to the health. Truncation favours the zombie: with a divisor of
// 4, damage 10 gives -2, not -3.
int GunRuntime::ShotDamage() const {
  if (!gunConfig) return 0;
  // Integer division truncates toward zero, as the tables are balanced for.
  return gunConfig->gunType == EGunType::ShotGun ? -gunConfig->damage / kShotgunDamageDivisor : -gunConfig->damage;
}

void GunRuntime::HitZombie(ZombieRuntime& zombie, bool isHeadShot, engine::vec3 hitPoint) {
  // AddHP may kill the zombie and destroy it, so the bar is updated through this reference and
  // skipped if the target is gone.
  const engine::Ref<ZombieRuntime> target(&zombie);
  zombie.AddHP(ShotDamage(), isHeadShot);
  IBattleScreens* screens = IBattleScreens::Current();
  if (const ZombieRuntime* z = target.get(); z && screens) {
    if (engine::ui::Slider* bar = Hud().ZombieBlood.get())
      bar->SetValueWithoutNotify(z->Maxhp > 0 ? static_cast<float>(z->hp) / static_cast<float>(z->Maxhp) : 0.f);
    const ZombieManager* zm = ZombieManager::Instance();
    if (zm && zm->AnyLive()) screens->ShowZombinBlood(true);
  }
  if (GameManager* gm = GameManager::Instance(); gm && gm->needCombatGuide) {
    if (screens) screens->CombatGuideFirstHit();
    gm->needCombatGuide = false;
  }
  Fire(hitPoint);
}

// Does not test the fire timer itself; AimAndFire does that before the walk. Without a gun row the
// wait is 0.
void GunRuntime::Fire(engine::vec3 hitPoint) {
  engine::World& world = *engine::World::Current();
  fireTimer = world.time() + (gunConfig ? gunConfig->fireRate : 0.f);
  PlayGunSound(GunSound::Shoot);
  if (engine::Animator* arms = animator.get()) {
    arms->speed = 2.f;
    // Started from time 0, so rapid shots restart the clip instead of letting the last one run
    // out.
    arms->Play(clipName_Fire, 0.f);
  }
  std::shared_ptr<EffHit> spark = Pool::GetItemByClass<EffHit>(EffHit::kSign);
  const engine::Ref<GunRuntime> self(this);
  world.timers().Once(
      kHitEffectDelay,
      [self, spark, hitPoint] {
        GunRuntime* g = self.get();
        if (!g) return;
        if (spark) {
          spark->Init();
          if (engine::GameObject* fx = spark->effHit_SP3.get()) {
            // Switching off and on again restarts an effect that is still active from an earlier
            // shot; the muzzle flash below does the same.
            fx->SetActive(false);
            fx->SetActive(true);
            fx->transform().localPosition = hitPoint;
            GameManager* gm = GameManager::Instance();
            if (engine::GameObject* rig = gm ? gm->player.get() : nullptr)
              fx->transform().localEulerAngles = rig->transform().eulerAngles();
          }
        }
        if (GameManager* gm = GameManager::Instance()) gm->vibrateShort();
        if (engine::GameObject* flash = g->muzzleFlashSP3.get()) {
          flash->SetActive(false);
          flash->SetActive(true);
        }
      },
      engine::TimerOwner{{}, id(), "hitEffect"});
  // Clamped before the subtraction, so the count never goes below -1. Going from 1 to 0 requests
  // the reload below; during unlimited fire the write is ignored.
  SetCurrAmmo(std::max(_currAmmo, 0) - 1);
  if (_currAmmo <= 0) {
    if (IBattleScreens* screens = IBattleScreens::Current()) screens->ShowZombinBlood(false);
    needReloading = true;
  }
}

}  // namespace holdout
