#pragma once
// Turns SDL's keyboard and game-controller events into the engine's actions and
// left stick (engine/platform/input.h). Pure translation with no SDL calls, so it
// can be driven from hand-made events; the SDL platform owns one and tells it when
// a controller is opened or closed.
//
// Several sources may hold one action (Space and the right trigger both fire); the
// action goes down with the first and up with the last. Keys are read by scancode,
// so WASD keeps its place on every keyboard layout. Escape and F11 stay with the
// platform (the back key and full screen); the controller's B is the back key too.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <SDL.h>
#include <glm/vec2.hpp>

#include "engine/platform/input.h"

namespace engine {

class ActionMapper {
 public:
  // Trigger travel (0..1) that presses and releases a trigger's action; the gap
  // keeps a trigger resting near the threshold from chattering.
  static constexpr float kTriggerPress = 0.5f;
  static constexpr float kTriggerRelease = 0.35f;

  // Queues what `e` means for actions, the stick or the back key; false when it is
  // none of the mapped key or controller events (or a key repeat).
  bool Translate(const SDL_Event& e, Input& input);
  // An axis value as read from a controller (its state when it is opened).
  void SetAxis(SDL_JoystickID controller, int axis, int value, Input& input);
  // Releases everything the controller held and drops its stick.
  void RemoveController(SDL_JoystickID controller, Input& input);
  // Releases every held key (the window lost the keyboard: key-ups will not come).
  void ReleaseKeys(Input& input);

  bool held(Action action) const { return !sources_[size_t(action)].empty(); }
  // The raw stick that was queued last: the most deflected controller's.
  glm::vec2 stick() const { return stick_; }

 private:
  using Source = std::uint64_t;
  void Press(Action action, Source source, InputDevice device, Input& input);
  void Release(Action action, Source source, InputDevice device, Input& input);
  void ReleaseWhere(const std::function<bool(Source)>& match, InputDevice device, Input& input);
  void UpdateStick(Input& input);

  std::vector<Source> sources_[kActionCount];
  std::map<SDL_JoystickID, glm::vec2> sticks_;
  glm::vec2 stick_{0.f};
};

}  // namespace engine
