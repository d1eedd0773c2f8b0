/*
 * Gathers input between frames and turns it into one fixed state per frame. The Queue methods only
 * append events or overwrite pending values; BeginFrame moves them into the state the getters
 * read. Actions are replayed before the aim is built, because the aim keys are read back through
 * GetAction.
 */
#include "engine/platform/input.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

glm::vec2 ShapeStick(glm::vec2 raw, const AimSettings& s) {
  const float length = glm::length(raw);
  if (!(length > s.deadZone)) return glm::vec2(0.f);  // also catches NaN
  // The floor keeps the division finite when saturation is not above deadZone. With the defaults a
  // length of 0.55 gives t = 0.4 / 0.8 = 0.5, squared to 0.25.
  const float span = std::max(s.saturation - s.deadZone, 1e-3f);
  const float t = std::clamp((length - s.deadZone) / span, 0.f, 1.f);
  return raw / length * std::pow(t, s.exponent);
}

void Input::QueuePointer(PointerAction action, glm::vec2 position) {
  queuedPointer_.push_back({action, position});
  queuedDevice_ = InputDevice::Pointer;
  deviceQueued_ = true;
}

void Input::QueueAction(Action action, bool down, InputDevice device) {
  queuedActions_.push_back({action, down});
  queuedDevice_ = device;
  deviceQueued_ = true;
}

void Input::QueueStick(glm::vec2 raw) {
  queuedStick_ = raw;
  stickQueued_ = true;
  // A stick inside the dead zone still updates the value but does not claim to be the device in
  // use.
  if (glm::length(raw) > aimSettings_.deadZone) {
    queuedDevice_ = InputDevice::Controller;
    deviceQueued_ = true;
  }
}

bool Input::GetKeyDown(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void Input::ConsumeKey(Key key) { std::erase(keys_, key); }

void Input::BeginFrame(double dt) {
  pointer_.swap(queuedPointer_);
  queuedPointer_.clear();
  keys_.swap(queuedKeys_);
  queuedKeys_.clear();
  app_.swap(queuedApp_);
  queuedApp_.clear();
  for (const PointerEvent& e : pointer_) {
    position_ = e.position;
    if (e.action == PointerAction::Down) held_ = true;
    if (e.action == PointerAction::Up) held_ = false;
  }

  for (ActionState& a : actions_) a.down = a.up = false;
  for (const ActionEvent& e : queuedActions_) {
    ActionState& a = actions_[size_t(e.action)];
    // Edges come only from a change of held, so a repeated down adds no second press.
    if (e.down && !a.held) a.down = true;
    if (!e.down && a.held) a.up = true;
    a.held = e.down;
  }
  queuedActions_.clear();
  if (deviceQueued_) lastDevice_ = queuedDevice_;
  deviceQueued_ = false;

  // With nothing queued the last raw value stays, so a stick held still keeps aiming.
  if (stickQueued_) rawStick_ = queuedStick_;
  stickQueued_ = false;
  stick_ = ShapeStick(rawStick_, aimSettings_);
  glm::vec2 keys(float(GetAction(Action::AimRight)) - float(GetAction(Action::AimLeft)),
                 float(GetAction(Action::AimUp)) - float(GetAction(Action::AimDown)));
  // Opposite keys cancel to zero, which normalize would turn into NaN.
  if (keys != glm::vec2(0.f)) keys = glm::normalize(keys);
  glm::vec2 v = stick_ + keys;
  const float length = glm::length(v);
  if (length > 1.f) v /= length;

  const AimSettings& s = aimSettings_;
  if (std::min(length, 1.f) >= s.fullDeflection)
    fullHeld_ += float(std::max(dt, 0.0));
  else
    fullHeld_ = 0;
  // With the defaults, 0.325 s at full deflection gives (0.325 - 0.15) / 0.35 = 0.5, a rate of
  // 1.5.
  const float ramp = s.accelRamp > 0 ? std::clamp((fullHeld_ - s.accelDelay) / s.accelRamp, 0.f, 1.f)
                                     : (fullHeld_ >= s.accelDelay ? 1.f : 0.f);
  aim_ = v * (1.f + (s.maxBoost - 1.f) * ramp);
}

}  // namespace engine
