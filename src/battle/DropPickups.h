#pragma once
// The three pickups a drop puts on the field (heart, grenade, borrowed gun), each a
// component on the pickup's root object, which carries the collider the fire ray
// meets. The fire tick recognises a pickup by that object's name and calls the
// operation here; a pickup is never a target, and taking it fires no shot. A pickup
// made above the field sinks 0.3 units a frame while it is higher than 2 and then
// hovers (at 1.8 from the drop's height of 15) until it is shot or removed.
//
// Template settings: none (added by the drop roll).
#include "engine/core/component.h"

namespace holdout {

// The pickups' sinking, per frame rather than per second.
struct PickupSink {
  static constexpr float kStep = 0.3f;
  static constexpr float kStopAbove = 2.f;
  static void Step(engine::GameObject* pickup);
};

// The heart pickup: gives back the last heart lost.
class AddBlood final : public engine::Component {
 public:
  void Update() override { PickupSink::Step(gameObject()); }
  // With no heart lost nothing happens and the pickup stays; otherwise the heart
  // comes back and the pickup goes.
  void AddPlayerHP();
  void DestroyObject();
};

// The grenade pickup: one grenade for this battle.
class AddBoom final : public engine::Component {
 public:
  void Update() override { PickupSink::Step(gameObject()); }
  // Adds a grenade to the save, marks it to be taken back unless one is thrown in
  // this battle, and removes the pickup.
  void AddBooms();
  void DestroyObject();
};

// The borrowed-gun pickup: the chapter's lent gun in hand (the fire tick takes it
// back 10 seconds later).
class AddGun final : public engine::Component {
 public:
  void Update() override { PickupSink::Step(gameObject()); }
  void SwitchGun();
};

}  // namespace holdout
