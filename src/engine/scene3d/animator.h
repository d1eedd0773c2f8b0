#pragma once
// State-based animator: named states, each a length in seconds (at speed 1) and a
// pose track per joint (joints are descendant objects found by name). The animator
// advances on the game clock in LateUpdate and writes the pose of its state
// (blended during a cross-fade) to the joints; joints a state does not name keep
// their rest placement, captured when the animator first sees them. Lives with its
// object; joints are held as weak references.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/scene3d/keyframes.h"

namespace engine {

struct JointTrack {
  std::string joint;   // object name under the animator's object
  Keyframes position;  // local position; empty = rest
  Keyframes rotation;  // local Euler angles
  Keyframes scale;     // local scale
};

struct AnimatorState {
  std::string name;
  float length = 1.f;  // seconds at speed 1
  bool loop = true;    // otherwise clamped at its end
  // When a clamped state ends, cross-fade here (empty = stay on the last pose).
  std::string next;
  float nextTransition = 0.1f;  // fraction of the next state's length
  std::vector<JointTrack> joints;
};

class Animator : public Component {
 public:
  float speed = 1.f;
  std::string defaultState;  // played when the object becomes active
  std::vector<AnimatorState> states;
  // Level of detail: farther than farPoseDistance from the main camera, the pose is
  // sampled only every farPoseInterval-th frame, each animator on its own turn (in
  // the order animators were made) so a crowd spreads the work over the frames.
  // Time, states and fades still move every frame; a state started with Play is
  // posed at once. 0 or an interval of 1: every frame.
  float farPoseDistance = 0.f;
  int farPoseInterval = 1;

  Animator();
  // Turns count from the first animator again and the camera is looked up afresh;
  // run at World teardown.
  static void ResetTurns();

  bool HasState(std::string_view name) const;
  const AnimatorState* FindState(std::string_view name) const;

  // Starts the state at the given normalised time. Without a time (< 0), a state
  // that is already playing continues, unless it is clamped and has ended.
  // Unknown names are reported and ignored.
  void Play(std::string_view state, float normalizedTime = -1.f);
  // Fades to the state over `transition` times the target state's length
  // (animator speed applies); the new state is the current one at once. Asking for
  // the state already playing does nothing unless it is clamped and has ended.
  void CrossFade(std::string_view state, float transition, float normalizedTime = 0.f);

  const std::string& currentState() const { return current_; }
  bool IsPlaying(std::string_view state) const { return current_ == state; }
  // Time in the current state over its length: grows past 1 for looping states
  // (the whole part counts loops), stops at 1 for clamped ones.
  float normalizedTime() const;
  bool isInTransition() const { return !previous_.empty(); }
  const std::string& previousState() const { return previous_; }
  float transitionProgress() const;  // 0..1 while fading

  // Moves time on by dt (times speed) and applies the pose; LateUpdate does the same,
  // posing only on the frames the level of detail leaves it.
  void Advance(float dt);
  void ApplyPose();

  // {"defaultState": "Born", "speed": 1, "farPoseDistance": 0, "farPoseInterval": 1,
  //  "states": [{"name", "length", "loop",
  //  "next", "nextTransition", "joints": {"Arm_L": {"position": [[t, [x,y,z]], ...],
  //  "rotation": ..., "scale": ...}}}]}
  void Configure(const nlohmann::json& settings) override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Joint {
    std::string name;
    ObjectRef object;
    vec3 restPosition{0.f}, restRotation{0.f}, restScale{1.f};
    bool found = false;
  };
  // One value per joint of joints_; kept between frames so posing allocates nothing.
  struct Pose {
    std::vector<vec3> pos, rot, scl;
  };
  Joint* FindJoint(const std::string& name);
  // For each track of the state, the index of its joint in joints_ (-1: none), found
  // by name once; the states list may be replaced, so it is checked on each use.
  const std::vector<int>& Bindings(const AnimatorState& s);
  // The rest pose, then the state's tracks at `time` over it.
  void Sample(const AnimatorState& s, float time, Pose& pose);
  float LocalTime(const AnimatorState& s, float time) const;
  void Step(float dt);
  bool PoseDue() const;

  std::uint32_t turn_;  // which frames the level of detail poses on
  std::string current_;
  float time_ = 0.f;  // seconds into the current state
  std::string previous_;
  float previousTime_ = 0.f;
  float fadeElapsed_ = 0.f, fadeDuration_ = 0.f;
  std::vector<Joint> joints_;
  std::vector<std::vector<int>> bindings_;  // per state index, per track
  std::vector<const AnimatorState*> boundStates_;
  Pose pose_, fadingPose_;
};

}  // namespace engine
