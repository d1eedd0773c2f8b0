#pragma once
// State-based animator: named states, each a length in seconds (at speed 1) and a
// pose track per joint (joints are descendant objects found by name). The animator
// advances on the game clock in LateUpdate and writes the pose of its state
// (blended during a cross-fade) to the joints; joints a state does not name keep
// their rest placement, captured when the animator first sees them. Lives with its
// object; joints are held as weak references.
//
// A state's tracks are baked the first time an animator plays it into a table of
// poses at a fixed rate (BakedTracks), shared by every animator whose state has the
// same tracks, so a crowd of one figure keeps one table per state. Replacing the
// states list is noticed; editing the keys of a state that has played is not. What a
// state holds still (rests, unchanging tracks) is written when it starts posing, and
// again after a fade or once anything in the world was released; what it animates,
// on every pose. States are kept by their place in the list: a list replaced by
// another (a new vector or a different count) is noticed, a state renamed in place
// is not.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/scene3d/keyframes.h"

namespace engine {

struct BakedState;  // a state's shared pose table, made in animator.cpp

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

class Animator final : public Component {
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
  // Turns count from the first animator again, the camera is looked up afresh and
  // the shared tables are let go; run at World teardown.
  static void ResetTurns();
  // How many distinct state tables are shared now (for tests and figures).
  static size_t SharedTables();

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
    Transform* transform = nullptr;  // resolved while the world's release count stays
    vec3 restPosition{0.f}, restRotation{0.f}, restScale{1.f};
    bool found = false;
  };
  // How one state poses this animator's joints: three slots a joint (position,
  // rotation, scale), each either a table column or a fixed value (the joint's rest,
  // or a track that never changes).
  struct Program {
    const AnimatorState* state = nullptr;                      // what it was made from, checked on each use
    const JointTrack *tracks = nullptr, *tracksEnd = nullptr;  // its tracks then
    std::uint64_t rests = 0;                                   // rests_ then: no joint added or captured again since
    bool Fits(const AnimatorState& s, std::uint64_t nowRests) const {
      return state == &s && rests == nowRests && tracks == s.joints.data() &&
             tracksEnd == std::to_address(s.joints.cend());
    }
    std::shared_ptr<const BakedState> baked;
    std::vector<vec3> fixed;       // per slot
    std::vector<int> columnSlots;  // per three-float column of the table: the slot it fills (-1: none)
  };
  static std::shared_ptr<const BakedState> Shared(const AnimatorState& s);
  Joint* FindJoint(const std::string& name);
  void CaptureRest(Joint& j, GameObject* o);
  const AnimatorState* StateAt(int index) const;
  int IndexOf(std::string_view name) const;
  // Another list: both kept states are looked up again by name.
  void SeeStates() const;
  bool StatesMoved() const { return statesSeen_ != states.data() || statesEnd_ != std::to_address(states.cend()); }
  const AnimatorState* Current() const {
    if (StatesMoved()) SeeStates();
    return cur_;
  }
  const AnimatorState* Previous() const {
    if (StatesMoved()) SeeStates();
    return prev_;
  }
  // The state's program, made again when the states, joints or rests changed; `hint`
  // is where it was found last.
  const Program* ProgramFor(const AnimatorState& s, const Program*& hint) {
    if (hint && hint->Fits(s, rests_)) return hint;
    return hint = ProgramSlow(s);
  }
  const Program* ProgramSlow(const AnimatorState& s);
  const Program* MakeProgram(const AnimatorState& s, Program& p);
  // Writes pose[joints_.size() * 3] (position, angles, scale per joint) to the joints.
  void WriteJoints(const vec3* pose);
  // The state's pose at `time` into pose[joints_.size() * 3].
  void Sample(const Program& p, const AnimatorState& s, float time, vec3* pose);
  float LocalTime(const AnimatorState& s, float time) const;
  // Re-resolves the joints' transforms after anything in the world was released.
  void RefreshJoints();
  void Step(float dt);
  bool PoseDue() const;
  void Pose(const AnimatorState* cur, const AnimatorState* prev);

  std::uint32_t turn_;  // which frames the level of detail poses on
  std::string current_;
  // The states called current_ and previous_ (null while a name is empty), kept with
  // every change of name and looked up again when the list is another (its storage or
  // length changed).
  mutable const AnimatorState* statesSeen_ = nullptr;
  mutable const AnimatorState* statesEnd_ = nullptr;
  mutable const AnimatorState* cur_ = nullptr;
  mutable const AnimatorState* prev_ = nullptr;
  float time_ = 0.f;  // seconds into the current state
  std::string previous_;
  float previousTime_ = 0.f;
  float fadeElapsed_ = 0.f, fadeDuration_ = 0.f;
  std::vector<Joint> joints_;
  std::uint64_t jointsSeen_ = ~0ull;  // the release count the transforms were resolved at
  std::uint64_t rests_ = 0;           // moves on whenever a joint is added or its rest captured
  std::vector<Program> programs_;     // per state index
  // The current and previous states' programs as last found; let go whenever programs_
  // is made again or the states list is another.
  mutable const Program* curProgram_ = nullptr;
  mutable const Program* prevProgram_ = nullptr;
  // Bumped whenever a program is made or the joints' transforms are resolved again;
  // the last pose's program and stamp tell whether its fixed values are still there.
  std::uint64_t stamp_ = 1;
  const Program* posed_ = nullptr;
  std::uint64_t posedStamp_ = 0;
  struct Column {
    vec3* dst;
    int src;  // its first float in a row
  };
  std::vector<Column> columns_;  // posed_'s columns that reach a joint
  // Kept between frames so posing allocates nothing.
  std::vector<vec3> pose_, fadingPose_;
  std::vector<float> row_;
};

}  // namespace engine
