#include "engine/scene3d/animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/scene3d/camera.h"

namespace engine {
namespace {
std::uint32_t g_nextTurn = 0;
struct Eye {
  const World* world = nullptr;
  std::int64_t frame = -1;
  bool found = false;
  vec3 position{0.f};
} g_eye;
}  // namespace

Animator::Animator() : turn_(g_nextTurn++) {}

void Animator::ResetTurns() {
  g_nextTurn = 0;
  g_eye = {};
}

bool Animator::HasState(std::string_view name) const { return FindState(name) != nullptr; }

const AnimatorState* Animator::FindState(std::string_view name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::Play(std::string_view name, float normalizedTime) {
  const AnimatorState* s = FindState(name);
  if (!s) {
    Log::Warn("Animator on \"" + gameObject()->path() + "\" has no state \"" + std::string(name) + "\"");
    return;
  }
  const bool same = current_ == name;
  previous_.clear();
  fadeElapsed_ = fadeDuration_ = 0.f;
  if (normalizedTime >= 0.f) {
    time_ = normalizedTime * s->length;
  } else if (!same || (!s->loop && time_ >= s->length)) {
    time_ = 0.f;
  }
  current_ = s->name;
  ApplyPose();
}

void Animator::CrossFade(std::string_view name, float transition, float normalizedTime) {
  const AnimatorState* s = FindState(name);
  if (!s) {
    Log::Warn("Animator on \"" + gameObject()->path() + "\" has no state \"" + std::string(name) + "\"");
    return;
  }
  // Fading to the state already playing changes nothing, unless it is clamped and
  // has ended: repeated requests (every resume, every reload) must not hitch.
  if (current_ == s->name && (s->loop || time_ < s->length)) return;
  const float duration = std::max(0.f, transition) * s->length;
  if (current_.empty() || duration <= 0.f) {
    Play(name, std::max(0.f, normalizedTime));
    return;
  }
  previous_ = current_;
  previousTime_ = time_;
  current_ = s->name;
  time_ = std::max(0.f, normalizedTime) * s->length;
  fadeElapsed_ = 0.f;
  fadeDuration_ = duration;
}

float Animator::normalizedTime() const {
  const AnimatorState* s = FindState(current_);
  if (!s || s->length <= 0.f) return s ? 1.f : 0.f;
  return s->loop ? time_ / s->length : std::min(1.f, time_ / s->length);
}

float Animator::transitionProgress() const {
  if (previous_.empty() || fadeDuration_ <= 0.f) return 0.f;
  return std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f);
}

float Animator::LocalTime(const AnimatorState& s, float time) const {
  if (s.length <= 0.f) return 0.f;
  if (!s.loop) return std::min(time, s.length);
  return std::fmod(time, s.length);
}

void Animator::Advance(float dt) {
  Step(dt);
  ApplyPose();
}

void Animator::Step(float dt) {
  const AnimatorState* s = FindState(current_);
  if (!s) return;
  const float step = std::max(0.f, dt * speed);
  time_ += step;
  if (!s->loop) time_ = std::min(time_, s->length);
  if (!previous_.empty()) {
    previousTime_ += step;
    fadeElapsed_ += step;
    if (fadeElapsed_ >= fadeDuration_) previous_.clear();
  }
  if (!s->loop && time_ >= s->length && !s->next.empty() && previous_.empty() && s->next != current_)
    CrossFade(s->next, s->nextTransition);
}

bool Animator::PoseDue() const {
  if (farPoseDistance <= 0.f || farPoseInterval <= 1) return true;
  const GameObject* o = gameObject();
  const std::int64_t frame = o->world().frameCount();
  if ((static_cast<std::uint64_t>(frame) + turn_) % static_cast<std::uint64_t>(farPoseInterval) == 0) return true;
  // Where the camera is, found once a frame for every animator that asks.
  if (g_eye.frame != frame || g_eye.world != &o->world()) {
    const Camera* cam = Camera::Main();
    g_eye = {&o->world(), frame, cam != nullptr, cam ? cam->transform().position() : vec3(0.f)};
  }
  if (!g_eye.found) return true;
  const vec3 d = o->transform().position() - g_eye.position;
  return glm::dot(d, d) <= farPoseDistance * farPoseDistance;
}

Animator::Joint* Animator::FindJoint(const std::string& name) {
  for (Joint& j : joints_)
    if (j.name == name) {
      if (!j.object) {
        // Re-find a joint that was replaced; the rest pose is taken from the new one.
        GameObject* o = gameObject()->FindInDescendants(name);
        j.object = o;
        j.found = o != nullptr;
        if (o) {
          j.restPosition = o->transform().localPosition;
          j.restRotation = o->transform().localEulerAngles;
          j.restScale = o->transform().localScale;
        }
      }
      return j.found ? &j : nullptr;
    }
  Joint j;
  j.name = name;
  if (GameObject* o = gameObject()->FindInDescendants(name)) {
    j.object = o;
    j.found = true;
    j.restPosition = o->transform().localPosition;
    j.restRotation = o->transform().localEulerAngles;
    j.restScale = o->transform().localScale;
  }
  joints_.push_back(j);
  return joints_.back().found ? &joints_.back() : nullptr;
}

const std::vector<int>& Animator::Bindings(const AnimatorState& s) {
  static const std::vector<int> none;
  const auto k = static_cast<size_t>(&s - states.data());
  if (&s < states.data() || k >= states.size()) return none;
  if (bindings_.size() != states.size()) {
    bindings_.assign(states.size(), {});
    boundStates_.assign(states.size(), nullptr);
  }
  std::vector<int>& b = bindings_[k];
  if (boundStates_[k] != &s || b.size() != s.joints.size()) {
    b.clear();
    for (const JointTrack& t : s.joints) {
      Joint* j = FindJoint(t.joint);
      b.push_back(j ? static_cast<int>(j - joints_.data()) : -1);
    }
    boundStates_[k] = &s;
  }
  return b;
}

void Animator::Sample(const AnimatorState& s, float time, Pose& pose) {
  const size_t n = joints_.size();
  pose.pos.resize(n);
  pose.rot.resize(n);
  pose.scl.resize(n);
  for (size_t i = 0; i < n; ++i) {
    pose.pos[i] = joints_[i].restPosition;
    pose.rot[i] = joints_[i].restRotation;
    pose.scl[i] = joints_[i].restScale;
  }
  const float t = LocalTime(s, time);
  const std::vector<int>& bound = Bindings(s);
  const size_t tracks = std::min(s.joints.size(), bound.size());
  const JointTrack* track = s.joints.data();
  vec3 *pos = pose.pos.data(), *rot = pose.rot.data(), *scl = pose.scl.data();
  for (size_t k = 0; k < tracks; ++k, ++track) {
    const int i = bound[k];
    if (i < 0) continue;
    if (!track->position.empty()) pos[i] = vec3(track->position.Sample(t));
    if (!track->rotation.empty()) rot[i] = vec3(track->rotation.Sample(t));
    if (!track->scale.empty()) scl[i] = vec3(track->scale.Sample(t));
  }
}

void Animator::ApplyPose() {
  const AnimatorState* cur = FindState(current_);
  if (!cur) return;
  // Bind every joint both states name first, so the pose vectors cover them below.
  const AnimatorState* prev = previous_.empty() ? nullptr : FindState(previous_);
  for (const AnimatorState* s : {cur, prev})
    if (s) Bindings(*s);
  const size_t n = joints_.size();
  Sample(*cur, time_, pose_);
  if (prev) {
    Sample(*prev, previousTime_, fadingPose_);
    const float w = transitionProgress();
    const Pose& from = fadingPose_;
    for (size_t i = 0; i < n; ++i) {
      pose_.pos[i] = from.pos[i] + (pose_.pos[i] - from.pos[i]) * w;
      pose_.rot[i] = from.rot[i] + (pose_.rot[i] - from.rot[i]) * w;
      pose_.scl[i] = from.scl[i] + (pose_.scl[i] - from.scl[i]) * w;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!joints_[i].found) continue;
    GameObject* o = joints_[i].object.get();
    if (!o) {
      // A joint object replaced since it was found is found again by name (its rest
      // pose then comes from the new one, from the next frame on).
      FindJoint(joints_[i].name);
      continue;
    }
    Transform& t = o->transform();
    t.localPosition = pose_.pos[i];
    t.localEulerAngles = pose_.rot[i];
    t.localScale = pose_.scl[i];
  }
}

void Animator::OnEnable() {
  if (!defaultState.empty() && HasState(defaultState)) {
    current_.clear();
    Play(defaultState, 0.f);
  }
}

void Animator::LateUpdate() {
  Step(gameObject()->world().deltaTime());
  if (PoseDue()) ApplyPose();
}

void Animator::Configure(const nlohmann::json& s) {
  speed = json::Float(s, "speed", speed);
  farPoseDistance = json::Float(s, "farPoseDistance", farPoseDistance);
  farPoseInterval = json::Int(s, "farPoseInterval", farPoseInterval);
  defaultState = json::String(s, "defaultState", defaultState);
  auto it = s.find("states");
  if (it == s.end()) return;
  if (!it->is_array()) {
    Log::Warn("Animator: \"states\" is not a list");
    return;
  }
  states.clear();
  for (const auto& js : *it) {
    AnimatorState st;
    st.name = json::String(js, "name");
    if (st.name.empty()) {
      Log::Warn("Animator: a state without a name is skipped");
      continue;
    }
    st.length = std::max(0.f, json::Float(js, "length", st.length));
    st.loop = json::Bool(js, "loop", st.loop);
    st.next = json::String(js, "next");
    st.nextTransition = json::Float(js, "nextTransition", st.nextTransition);
    if (auto jj = js.find("joints"); jj != js.end() && jj->is_object()) {
      for (const auto& [joint, channels] : jj->items()) {
        JointTrack track;
        track.joint = joint;
        const std::string what = st.name + "/" + joint;
        if (channels.contains("position")) track.position = Keyframes::Parse(channels["position"], 3, what);
        if (channels.contains("rotation")) track.rotation = Keyframes::Parse(channels["rotation"], 3, what);
        if (channels.contains("scale")) track.scale = Keyframes::Parse(channels["scale"], 3, what);
        st.joints.push_back(std::move(track));
      }
    }
    states.push_back(std::move(st));
  }
}

}  // namespace engine
