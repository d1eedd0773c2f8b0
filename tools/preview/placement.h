#pragma once
// The two camera placements a map is seen from, applied the way the battle
// controller applies them, so that previews and asset tests look at a map exactly
// as a player will: the camera rig "Show1/CameraParent/Main Camera" recorded when
// the map loads, the home placement (pivot at (0, 1, 6), the standing survivor at
// (0, -0.4, 11.67)) and the battle placement (the map's own pivot, the player rig
// shifted by (-0.2, -1.4, 0.2) along its axes). Also the gun rig position of each
// gun family (docs/art.md) and the family's animator states. Engine only.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene3d/camera.h"

namespace holdout::preview {

inline constexpr engine::vec3 kHomePivot{0.f, 1.f, 6.f};
inline constexpr engine::vec3 kHomeModel{0.f, -0.4f, 11.67f};
inline constexpr engine::vec3 kBattleRigOffset{-0.2f, -1.4f, 0.2f};

struct Family {
  int type;                     // gunconfig Type
  engine::vec3 gunParentLocal;  // the battle controller's rig position for the family
  const char* idle;
  const char* fire;
  const char* reload;
};

// The rig positions put the gun pivot at the eye (the battle rig sits 1.4 below and
// 0.2 behind it), nudged per family so each gun sits where its grip is held.
inline constexpr std::array<Family, 4> kFamilies{{
    {1, {0.2f, 1.4f, -0.2f}, "Character_Handgun_Idle", "Character_Handgun_Shoot", "Character_Handgun_Reload"},
    {2, {0.21f, 1.39f, -0.22f}, "Character_Auto_Idle", "Character_Auto_SingleShot", "Character_Auto_Reload"},
    {3, {0.21f, 1.39f, -0.23f}, "Character_Shotgun_Idle", "Character_Shotgun_Shoot", "Character_Shotgun_Reload"},
    {4,
     {0.2f, 1.395f, -0.21f},
     "Character_SubMachineGun_Idle",
     "Character_SubMachineGun_SingleShot",
     "Character_SubMachineGun_Reload"},
}};

inline const Family* FindFamily(int type) {
  for (const Family& f : kFamilies)
    if (f.type == type) return &f;
  return nullptr;
}

// What the battle controller records when a map is loaded.
struct MapRig {
  engine::ObjectRef show1, pivot, cameraObject, warning;
  engine::vec3 battlePosition{0.f};
  float battleYaw = 0.f;
  float battlePitch = 0.f;
  engine::Camera* camera() const {
    engine::GameObject* o = cameraObject.get();
    return o ? o->GetComponent<engine::Camera>() : nullptr;
  }
};

// Finds the rig below `map`; false with the reason when a name is missing.
inline bool FindMapRig(engine::GameObject* map, MapRig* rig, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (!map) return fail("no map");
  engine::GameObject* show1 = map->FindInDescendants("Show1");
  if (!show1) return fail("no object \"Show1\"");
  engine::GameObject* pivot = show1->FindChild("CameraParent");
  if (!pivot) return fail("\"Show1\" has no child \"CameraParent\"");
  engine::GameObject* cam = pivot->FindChild("Main Camera");
  if (!cam || !cam->GetComponent<engine::Camera>()) return fail("\"CameraParent\" has no camera child \"Main Camera\"");
  rig->show1 = show1;
  rig->pivot = pivot;
  rig->cameraObject = cam;
  rig->warning = map->FindInDescendants("Warning");
  if (!rig->warning) return fail("no object \"Warning\"");
  rig->battlePosition = pivot->transform().localPosition;
  rig->battleYaw = pivot->transform().localEulerAngles.y;
  rig->battlePitch = cam->transform().localEulerAngles.x;
  return true;
}

inline void SetActive(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// `player` may be null (a map seen on its own).
inline void PlaceHome(const MapRig& rig, engine::GameObject* player, float homePitch = 0.f) {
  engine::GameObject* pivot = rig.pivot.get();
  engine::GameObject* cam = rig.cameraObject.get();
  if (!pivot || !cam) return;
  pivot->transform().localEulerAngles = {0.f, rig.battleYaw, 0.f};
  SetActive(rig.warning.get(), false);
  cam->transform().localEulerAngles = {homePitch, 0.f, 0.f};
  pivot->transform().localPosition = kHomePivot;
  if (!player) return;
  player->transform().localEulerAngles = {0.f, rig.battleYaw, 0.f};
  engine::GameObject* model = player->FindChild("SA_Character_Survivor_02");
  SetActive(model, true);
  SetActive(player->FindChild("GunParent"), false);
  player->transform().localPosition = kHomePivot;
  if (model) model->transform().SetPosition(kHomeModel);
}

inline void PlaceBattle(const MapRig& rig, engine::GameObject* player) {
  engine::GameObject* pivot = rig.pivot.get();
  engine::GameObject* cam = rig.cameraObject.get();
  if (!pivot || !cam) return;
  pivot->transform().localEulerAngles = {0.f, rig.battleYaw, 0.f};
  SetActive(rig.warning.get(), true);
  cam->transform().localEulerAngles = {rig.battlePitch, 0.f, 0.f};
  pivot->transform().localPosition = rig.battlePosition;
  if (!player) return;
  player->transform().localEulerAngles = {0.f, rig.battleYaw, 0.f};
  SetActive(player->FindChild("SA_Character_Survivor_02"), false);
  SetActive(player->FindChild("GunParent"), true);
  player->transform().localPosition = rig.battlePosition;
  player->transform().Translate(kBattleRigOffset);
}

// Shows the gun model named `model` under the rig's "gunGo" and puts the gun rig at
// its family's position; returns the model, or null when the rig has no such gun.
inline engine::GameObject* ShowGun(engine::GameObject* player, std::string_view model, const Family& family) {
  engine::GameObject* gunParent = player ? player->FindChild("GunParent") : nullptr;
  engine::GameObject* gunGo = gunParent ? gunParent->FindInDescendants("gunGo") : nullptr;
  if (!gunGo) return nullptr;
  engine::GameObject* shown = nullptr;
  for (engine::GameObject* child : gunGo->children()) {
    const bool on = child->name() == model;
    child->SetActive(on);
    if (on) shown = child;
  }
  gunParent->transform().localPosition = family.gunParentLocal;
  return shown;
}

// The aim step for a front sight at (x, y) from the screen centre (layout units):
// turns the pivot and the rig, tilts the camera and the gun rig.
inline void Aim(const MapRig& rig, engine::GameObject* player, float x, float y) {
  engine::GameObject* pivot = rig.pivot.get();
  engine::GameObject* cam = rig.cameraObject.get();
  if (!pivot || !cam) return;
  pivot->transform().localEulerAngles.y += x * 0.05f;
  cam->transform().localEulerAngles.x += y * -0.05f;
  if (!player) return;
  player->transform().localEulerAngles.y += x * 0.05f;
  if (engine::GameObject* gp = player->FindChild("GunParent"))
    gp->transform().localEulerAngles = {y / 1136.f * -50.f, 0.f, 0.f};
}

}  // namespace holdout::preview
