#pragma once
// GunRuntime: the player's gun, a component of the first scene referenced by the
// battle controller. It holds which gun is in hand, the arms-and-gun model and its
// animator, the clip, the clips of the other guns carried in this battle, and the
// reload. Each of the four gun families has its animator states, gun rig position,
// spread and reload clip length. The fire tick (AimAndFire) starts pending reloads,
// casts the ray through the front sight and walks its hits: pickups are taken,
// the first living zombie in the walk is hit, scenery takes a shot.
//
// Template settings: none. Field bound by name or "bind": "gunGo", the parent of the
// gun models (one child per gun table Model, named so).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ConfigRows.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/physics.h"
#include "engine/scene3d/animator.h"
#include "engine/time/timers.h"
#include "platform/SoundManager.h"

namespace holdout {

class ZombieRuntime;

// One gun family's animation and handling.
struct GunFamily {
  EGunType type;
  const char* idle;
  const char* fire;
  const char* reload;
  float accuracy;          // spread of the aim point, screen pixels
  float reloadClipLength;  // seconds of the reload animation at speed 1
};

// The family of a gun type; nullptr for a type outside the four.
const GunFamily* FindGunFamily(EGunType type);

class GunRuntime final : public engine::Component {
 public:
  // The gun of the first battle, and the mini-gun a video lends.
  static constexpr int kFirstBattleGun = 130100;
  static constexpr int kVideoMiniGun = 150400;

  engine::ObjectRef owner;
  engine::ObjectRef gunGo;
  std::shared_ptr<GunConfig> gunConfig;
  int gunID = 0;
  bool isSelfReloud = false;
  bool isFastReload = false;
  std::string clipName_Idle;
  std::string clipName_Fire;
  std::string clipName_Reload;
  float animator_Reload_Speed = 0.f;
  float animation_Reload_Time = 0.f;  // milliseconds
  std::vector<engine::RaycastHit> outs;
  double fireTimer = 0;
  float accuracy = 0.f;
  engine::ObjectRef gunModelSP3;
  engine::ObjectRef muzzleFlashSP3;
  bool needReloading = false;
  bool isReloading = false;
  std::map<int, int> gunDataDic;
  engine::Ref<engine::Animator> animator;
  engine::TimerHandle timer_ReloadingDone;

  // Keeps the arms-and-gun model, puts the muzzle flash under the player rig and
  // picks the first gun (the saved selection, or the first owned gun).
  void Init(engine::GameObject* owner);
  // Shows and loads the gun named by gunID.
  void SwitchGun();
  // Cartridges in the clip (never below 0).
  int CurrAmmo() const { return _currAmmo > 0 ? _currAmmo : 0; }
  bool IsAuto() const { return _isAuto; }
  void SetIsAuto(bool value);
  void ResetAmmoNum();
  void PauseReloading();
  // Asks for a reload; isReload marks one the player asked for (a faster reload).
  void Reload(bool isReload);
  void NotReload();
  // A temporary gun in hand, and back to the gun held before it.
  void RandomGun(int GetgunID);
  void SwitchGunBack();
  // The rig's throw animation, with the gun holding its fire for the throw's length
  // (the battle controller brings the gun back after it).
  void UseCombatItem();
  static constexpr double kThrowSeconds = 1.0;
  // The fire tick, every unpaused battle frame: starts a pending reload, then shoots
  // when the gun wants to fire and may.
  void AimAndFire();
  // Wants to fire (always, or in the hold-to-fire mode while the aiming pad is held)
  // and may: the fire interval has passed and no reload runs.
  bool CanFireNow() const;

  // The ray's reach from the camera, in world units.
  static constexpr float kRayLength = 500.f;
  // The shotgun's table damage is for its whole spread of pellets; one shot hits one
  // zombie once with this share.
  static constexpr int kShotgunDamageDivisor = 7;
  // The spark, muzzle flash and vibration follow the shot by this much.
  static constexpr double kHitEffectDelay = 0.07;
  // A borrowed gun is taken back this long after its pickup was shot.
  static constexpr double kLentGunSeconds = 10.0;
  // The damage a shot of the gun in hand does to one zombie (negative), before the
  // head shot's share.
  int ShotDamage() const;

  void Bind(engine::Binder& binder) override;

 private:
  void SetCurrAmmo(int value);
  void RecordAmmoCount();
  void LoadAmmoCount();
  void ResetReloadTime(float changeClip);
  void StartReload();
  void ReloadingDone();
  void ShowReloadIndicator(bool show);
  enum class GunSound { Shoot, Reload, Equip };
  // The gun in hand's sound, resolved once per gun (by its audio prefix).
  void PlayGunSound(GunSound which) const;
  // Every collider the camera's ray through the screen point meets within reach,
  // in the order the query returns them.
  std::vector<engine::RaycastHit> RayCast(engine::vec2 aimPoint) const;
  // The same into hits (cleared first), keeping its storage.
  void RayCast(engine::vec2 aimPoint, std::vector<engine::RaycastHit>& hits) const;
  // One shot landing at hitPoint: the interval, the sound and animation, the spark
  // and flash a moment later, one cartridge.
  void Fire(engine::vec3 hitPoint);
  // Walks outs in query order: pickups taken, scenery shot, the first living zombie hit.
  void WalkHits();
  void HitZombie(ZombieRuntime& zombie, bool isHeadShot, engine::vec3 hitPoint);
  // WalkHits' copy of outs, kept between shots for its storage.
  std::vector<engine::RaycastHit> walked_;

  struct GunSounds {
    std::string prefix;
    SoundManager::Sound shoot, reload, equip;
  };
  mutable GunSounds sounds_;
  int _currAmmo = 0;
  bool _isAuto = false;
  const GunFamily* family_ = nullptr;
};

}  // namespace holdout
