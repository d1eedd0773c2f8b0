/*
 * Passes a component's timers, routines and enable changes on to its object's world. Timers and
 * routines are tagged with the component's id, which is how CancelInvoke and StopAllCoroutines
 * reach only its own, so the component must be attached to an object before using them.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroying_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->world().RefreshFrameBits(*this);
  // Before Awake, or on an inactive object, only the flag changes; the hooks wait until the object
  // is activated. The awoken_ test also covers a component with no owner yet.
  if (!awoken_ || destroying_ || !owner_->activeInHierarchy()) return;
  if (enabled) {
    owner_->world().ListForStart(this);
    OnEnable();
  } else {
    OnDisable();
  }
}

// The name is only a label for CancelInvoke and IsInvoking; what runs is fn.
TimerHandle Component::Invoke(std::string name, double delay, std::function<void()> fn) {
  return owner_->world().timers().Once(delay, std::move(fn), TimerOwner{{}, id_, std::move(name)});
}

TimerHandle Component::InvokeRepeating(std::string name, double delay, double rate, std::function<void()> fn) {
  return owner_->world().timers().Repeat(delay, rate, std::move(fn), TimerOwner{{}, id_, std::move(name)});
}

void Component::CancelInvoke() { owner_->world().timers().CancelOwned(id_); }

void Component::CancelInvoke(const std::string& name) { owner_->world().timers().CancelOwned(id_, &name); }

bool Component::IsInvoking(const std::string& name) const { return owner_->world().timers().HasOwned(id_, name); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!owner_->activeInHierarchy() || destroying_) return {};  // an inactive object cannot run routines
  return owner_->world().routines().Start(std::move(routine), id_, {});
}

void Component::StopCoroutine(RoutineHandle handle) { owner_->world().routines().Stop(handle); }

void Component::StopAllCoroutines() { owner_->world().routines().StopOwnedBy(id_); }

}  // namespace engine
