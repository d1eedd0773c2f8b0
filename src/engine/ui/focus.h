#pragma once
// Keys and controllers on screens: a focus highlight that the d-pad and the arrow
// keys move between a screen's controls, Confirm (A, Enter) that clicks the focused
// one, and the back key (B, Escape) that clicks a screen's own back control.
//
// The controls are what a finger could click now: active objects that take a click
// (or an interactable slider) and that a touch at their centre would reach, so a
// dialog over a screen keeps the focus to itself. A FocusScope on a screen's root
// narrows the controls to that screen while it is the topmost scope shown, names its
// back control, or turns navigation off (a battle HUD, whose arrows aim). Left and
// right on a focused slider move it by a sixteenth of its range.
//
// The highlight is a frame drawn over the focused control, on top of every view,
// and is shown only while the last input came from keys or a controller. The event
// system runs the navigator after the frame's pointer events.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::ui {

// Template: {"type": "FocusScope", "navigate": false}, {"type": "FocusScope", "back": "box_Panel/img_Close"}
// or {"type": "FocusScope", "keepBack": true}.
class FocusScope final : public Component {
 public:
  bool navigate = true;
  std::string back;  // path from the scope's object of the control the back key clicks
  // The back key stops here though no control takes it: a screen that must be
  // answered (the game's own back action would open another over it).
  bool keepBack = false;

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  void OnDestroy() override;

  // Every scope made and not destroyed, so that finding the topmost one each frame
  // does not walk the whole canvas (a battle holds thousands of widgets).
  static const std::vector<Ref<FocusScope>>& All();
  // Forgets every scope; run at World teardown (RegisterUiModule).
  static void ResetList();
};

class FocusNavigator {
 public:
  static constexpr const char* kFrameName = "FocusFrame";
  static constexpr const char* kFrameSprite = "UI_Image/Common/focus_frame";
  static constexpr float kFramePadding = 10.f;  // layout units round the control
  static constexpr int kSliderSteps = 16;

  explicit FocusNavigator(World& world) : world_(world) {}
  void Process();

  GameObject* focused() const { return focused_.get(); }
  // What the keys would move between now, in reading order (top row first).
  std::vector<GameObject*> Controls();

 private:
  void Move(vec2 direction);
  // A touch at its centre would reach it, within the topmost scope.
  bool Reachable(GameObject* control, GameObject* scope);
  void Confirm(GameObject* target);
  void PlaceFrame(bool visible);
  GameObject* TopScope(bool* navigate);

  World& world_;
  ObjectRef focused_;
  ObjectRef frame_;
};

}  // namespace engine::ui
