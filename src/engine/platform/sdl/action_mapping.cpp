/*
 * Translates SDL key and controller events into queued actions and one stick value. Translate
 * looks up the actions of a key or button and passes them to Press or Release, which keep a list
 * per action of the sources holding it and queue a change only when that list starts or stops
 * being empty. SetAxis does the same for triggers and passes stick movement to UpdateStick. Losing
 * a controller or the keyboard goes through ReleaseWhere, which empties those same lists.
 */
#include "engine/platform/sdl/action_mapping.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {
namespace {

// A source is a key or a controller input: its kind in the top bits, then the
// controller's instance id and the button, axis or scancode.
enum SourceKind : std::uint64_t { kKey = 1, kButton = 2, kTrigger = 3 };
// The kind starts at bit 56, the controller id takes bits 8 to 39 and the control the low 8.
// Button 1 on controller 2 becomes 0x0200000000000201.
constexpr int kKindShift = 56;

std::uint64_t KeySource(SDL_Scancode code) { return (std::uint64_t(kKey) << kKindShift) | std::uint64_t(code); }
std::uint64_t PadSource(SourceKind kind, SDL_JoystickID id, int control) {
  // The id passes through 32 unsigned bits first, so a negative one cannot spread its sign into
  // the kind.
  return (std::uint64_t(kind) << kKindShift) | (std::uint64_t(std::uint32_t(id)) << 8) | std::uint64_t(control & 0xff);
}
SourceKind KindOf(std::uint64_t source) { return SourceKind(source >> kKindShift); }
// Narrowing to 32 bits cuts off the kind. The result means something only for controller sources,
// since a key source has no id in it.
SDL_JoystickID ControllerOf(std::uint64_t source) { return SDL_JoystickID(std::uint32_t(source >> 8)); }

// The actions one key or button stands for (at most two).
struct Actions {
  Action items[2]{};
  // Zero marks an unmapped key or button, which Translate reports as not handled.
  int count = 0;
  Actions() = default;
  // Left implicit so that the lookup functions can return a bare Action or a braced pair.
  Actions(Action a) : items{a}, count(1) {}
  Actions(Action a, Action b) : items{a, b}, count(2) {}
  const Action* begin() const { return items; }
  const Action* end() const { return items + count; }
};

Actions KeyActions(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_W: return Action::AimUp;
    case SDL_SCANCODE_S: return Action::AimDown;
    case SDL_SCANCODE_A: return Action::AimLeft;
    case SDL_SCANCODE_D: return Action::AimRight;
    // Arrows aim in a battle and move the focus on screens; whoever reads decides.
    case SDL_SCANCODE_UP: return {Action::AimUp, Action::FocusUp};
    case SDL_SCANCODE_DOWN: return {Action::AimDown, Action::FocusDown};
    case SDL_SCANCODE_LEFT: return {Action::AimLeft, Action::FocusLeft};
    case SDL_SCANCODE_RIGHT: return {Action::AimRight, Action::FocusRight};
    case SDL_SCANCODE_SPACE: return Action::Fire;
    case SDL_SCANCODE_G: return Action::ThrowItem;
    case SDL_SCANCODE_TAB: return Action::SwitchItem;
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_KP_1: return Action::GunSlot1;
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_KP_2: return Action::GunSlot2;
    case SDL_SCANCODE_3:
    case SDL_SCANCODE_KP_3: return Action::GunSlot3;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Action::Confirm;
    default: return {};
  }
}

Actions ButtonActions(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Action::Confirm;
    case SDL_CONTROLLER_BUTTON_START: return Action::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Action::SwitchItem;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Action::SwitchGun;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Action::FocusUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Action::FocusDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Action::FocusLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Action::FocusRight;
    default: return {};
  }
}

// SDL axes run from -32768 to 32767, so the lowest value divides to just under -1 and the clamp
// trims it.
float AxisUnit(int value) { return std::clamp(float(value) / 32767.f, -1.f, 1.f); }

}  // namespace

// A source already listed is ignored; a second entry would outlive its single release and leave
// the action held.
void ActionMapper::Press(Action action, Source source, InputDevice device, Input& input) {
  std::vector<Source>& holders = sources_[size_t(action)];
  if (std::find(holders.begin(), holders.end(), source) != holders.end()) return;
  holders.push_back(source);
  if (holders.size() == 1) input.QueueAction(action, true, device);
}

// A source that is not listed is ignored, such as a key-up arriving after ReleaseKeys has dropped
// the key. If Space and the right trigger both hold Fire, letting go of Space queues nothing until
// the trigger is released too.
void ActionMapper::Release(Action action, Source source, InputDevice device, Input& input) {
  std::vector<Source>& holders = sources_[size_t(action)];
  const auto it = std::find(holders.begin(), holders.end(), source);
  if (it == holders.end()) return;
  holders.erase(it);
  if (holders.empty()) input.QueueAction(action, false, device);
}

void ActionMapper::ReleaseWhere(const std::function<bool(Source)>& match, InputDevice device, Input& input) {
  for (int a = 0; a < kActionCount; ++a) {
    std::vector<Source>& holders = sources_[a];
    // Without the earlier size, actions that nobody held would queue a release as well.
    const size_t before = holders.size();
    holders.erase(std::remove_if(holders.begin(), holders.end(), match), holders.end());
    if (before > 0 && holders.empty()) input.QueueAction(Action(a), false, device);
  }
}

// Picks the longest stick among the controllers; on a tie the lowest id wins, as the map is
// ordered and the comparison strict. With no sticks left the result is zero, which brings the aim
// back to rest.
void ActionMapper::UpdateStick(Input& input) {
  glm::vec2 strongest(0.f);
  for (const auto& [id, v] : sticks_)
    if (glm::length(v) > glm::length(strongest)) strongest = v;
  if (strongest == stick_) return;
  stick_ = strongest;
  input.QueueStick(stick_);
}

void ActionMapper::SetAxis(SDL_JoystickID controller, int axis, int value, Input& input) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      // An event carries one axis, so the other component keeps its last value in the map.
      sticks_[controller].x = AxisUnit(value);
      UpdateStick(input);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      sticks_[controller].y = -AxisUnit(value);  // SDL's y grows downwards
      UpdateStick(input);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
      const Action action = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? Action::Fire : Action::ThrowItem;
      const Source source = PadSource(kTrigger, controller, axis);
      const std::vector<Source>& holders = sources_[size_t(action)];
      // Asks about this trigger alone, not the whole action, which a key or another controller may
      // hold. At a travel of 0.4 neither test below passes: a pressed trigger stays pressed and a
      // released one stays released.
      const bool pressed = std::find(holders.begin(), holders.end(), source) != holders.end();
      const float travel = AxisUnit(value);
      if (!pressed && travel >= kTriggerPress) Press(action, source, InputDevice::Controller, input);
      if (pressed && travel <= kTriggerRelease) Release(action, source, InputDevice::Controller, input);
      break;
    }
    default: break;
  }
}

void ActionMapper::RemoveController(SDL_JoystickID controller, Input& input) {
  // The kind is tested first because the id bits of a key source could equal a real controller's
  // id.
  ReleaseWhere([controller](Source s) { return KindOf(s) != kKey && ControllerOf(s) == controller; },
               InputDevice::Controller, input);
  // Must come before UpdateStick, or the departed controller's last deflection could still be
  // chosen as the strongest.
  sticks_.erase(controller);
  UpdateStick(input);
}

void ActionMapper::ReleaseKeys(Input& input) {
  ReleaseWhere([](Source s) { return KindOf(s) == kKey; }, InputDevice::Keyboard, input);
}

bool ActionMapper::Translate(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode code = e.key.keysym.scancode;
      const auto actions = KeyActions(code);
      if (actions.count == 0) return false;
      // Press ignores a repeat while the key is listed, but after ReleaseKeys a repeat would press
      // the action again.
      if (e.type == SDL_KEYDOWN && e.key.repeat) return false;
      for (Action a : actions) {
        if (e.type == SDL_KEYDOWN)
          Press(a, KeySource(code), InputDevice::Keyboard, input);
        else
          Release(a, KeySource(code), InputDevice::Keyboard, input);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // Back is a one-time key press with no held state, so the button's release is claimed but
      // queues nothing.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
        if (down) input.QueueKey(Key::Back);
        return true;
      }
      const auto actions = ButtonActions(e.cbutton.button);
      if (actions.count == 0) return false;
      const Source source = PadSource(kButton, e.cbutton.which, e.cbutton.button);
      for (Action a : actions) {
        if (down)
          Press(a, source, InputDevice::Controller, input);
        else
          Release(a, source, InputDevice::Controller, input);
      }
      return true;
    }
    // Reported as handled for every axis, even those SetAxis ignores.
    case SDL_CONTROLLERAXISMOTION: SetAxis(e.caxis.which, e.caxis.axis, e.caxis.value, input); return true;
    default: return false;
  }
}

}  // namespace engine
