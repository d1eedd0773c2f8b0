#pragma once
// Input as the World sees it: pointer events in screen pixels (origin bottom-left,
// y up), key presses, game actions from the keyboard and game controllers, the aim
// vector, and the screen size. Platform backends and the automation runner queue
// events between frames; the World moves them into the current frame at its start,
// so everything within a frame sees the same input.
//
// Actions are device-neutral: the SDL backend maps keys and controller buttons to
// them (engine/platform/sdl/action_mapping.h), so the game asks "is fire held", not
// "is Space or the right trigger down". The aim vector combines the left stick (dead
// zone and response curve applied) and the aim keys, and speeds up while it is held
// at full deflection (AimSettings); it is a rate, 1 being the base turn rate.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

namespace engine {

enum class PointerAction { Down, Move, Up };
enum class Key { Back, F11 };

struct PointerEvent {
  PointerAction action = PointerAction::Down;
  glm::vec2 position{0.f};
};

enum class AppEvent { FocusLost, FocusGained, Background, Foreground };

enum class Action : std::uint8_t {
  Fire,        // held to fire: right trigger, Space
  ThrowItem,   // left trigger, G
  SwitchItem,  // left shoulder, Tab
  SwitchGun,   // right shoulder
  GunSlot1,    // 1
  GunSlot2,    // 2
  GunSlot3,    // 3
  Confirm,     // A, Enter
  Start,       // Start: the settings panel in a battle
  FocusUp,     // d-pad and arrow keys: moves a screen's focus highlight
  FocusDown,
  FocusLeft,
  FocusRight,
  AimUp,  // arrow keys and WASD: digital aim, part of aim()
  AimDown,
  AimLeft,
  AimRight,
};
inline constexpr int kActionCount = int(Action::AimRight) + 1;

// What last gave input, so screens can show a focus highlight only to a player
// using keys or a controller.
enum class InputDevice { Pointer, Keyboard, Controller };

struct AimSettings {
  float deadZone = 0.15f;    // stick deflection below this reads as rest
  float saturation = 0.95f;  // at and beyond this the stick reads as full
  float exponent = 2.f;      // response curve past the dead zone: fine aim near the centre
  // Acceleration: at least `fullDeflection` held for `accelDelay` seconds ramps the
  // rate linearly to `maxBoost` times over `accelRamp` seconds; less resets it.
  float fullDeflection = 0.9f;
  float accelDelay = 0.15f;
  float accelRamp = 0.35f;
  float maxBoost = 2.f;
};

// The stick after the dead zone and response curve: length in [0, 1], direction kept.
glm::vec2 ShapeStick(glm::vec2 raw, const AimSettings& settings);

class Input {
 public:
  void QueuePointer(PointerAction action, glm::vec2 position);
  void QueueKey(Key key) { queuedKeys_.push_back(key); }
  void QueueAppEvent(AppEvent e) { queuedApp_.push_back(e); }
  // An action going down or up; the backend sends one down when the first of its
  // sources is pressed and one up when the last is released.
  void QueueAction(Action action, bool down, InputDevice device);
  // The raw left stick, each axis in [-1, 1] with y up; the latest value counts.
  void QueueStick(glm::vec2 raw);
  void SetControllerCount(int count) { controllers_ = count; }

  // This frame's input.
  const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
  bool GetKeyDown(Key key) const;
  // Takes a key press out of this frame: a screen that answered it keeps it from
  // everything that reads the keys later in the frame.
  void ConsumeKey(Key key);
  const std::vector<AppEvent>& appEvents() const { return app_; }
  bool pointerHeld() const { return held_; }
  glm::vec2 pointerPosition() const { return position_; }
  // Held at the end of the frame's queued input.
  bool GetAction(Action action) const { return actions_[size_t(action)].held; }
  // Pressed (released) during the frame's queued input; a press and release within
  // one frame reads as both, so a quick tap is never lost.
  bool GetActionDown(Action action) const { return actions_[size_t(action)].down; }
  bool GetActionUp(Action action) const { return actions_[size_t(action)].up; }
  // The aim rate this frame: stick and aim keys, accelerated, length at most maxBoost.
  glm::vec2 aim() const { return aim_; }
  // The shaped stick alone (no keys, no acceleration).
  glm::vec2 stick() const { return stick_; }
  InputDevice lastDevice() const { return lastDevice_; }
  int controllerCount() const { return controllers_; }

  const AimSettings& aimSettings() const { return aimSettings_; }
  void SetAimSettings(const AimSettings& settings) { aimSettings_ = settings; }

  glm::ivec2 screenSize() const { return screen_; }
  void SetScreenSize(glm::ivec2 size) { screen_ = size; }

  // Called by the World at the start of each frame with the frame's step (seconds),
  // which times the aim acceleration.
  void BeginFrame(double dt = 0);

 private:
  struct ActionEvent {
    Action action;
    bool down;
  };
  struct ActionState {
    bool held = false, down = false, up = false;
  };
  std::vector<PointerEvent> queuedPointer_, pointer_;
  std::vector<Key> queuedKeys_, keys_;
  std::vector<AppEvent> queuedApp_, app_;
  std::vector<ActionEvent> queuedActions_;
  std::array<ActionState, kActionCount> actions_{};
  glm::vec2 queuedStick_{0.f}, rawStick_{0.f}, stick_{0.f}, aim_{0.f};
  bool stickQueued_ = false;
  float fullHeld_ = 0;  // seconds at full deflection
  AimSettings aimSettings_;
  InputDevice lastDevice_ = InputDevice::Pointer;
  InputDevice queuedDevice_ = InputDevice::Pointer;
  bool deviceQueued_ = false;
  int controllers_ = 0;
  bool held_ = false;
  glm::vec2 position_{0.f};
  glm::ivec2 screen_{640, 1136};
};

}  // namespace engine
