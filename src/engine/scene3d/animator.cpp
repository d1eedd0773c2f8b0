/*
 * Plays keyframed states on an object's joints. Play and CrossFade choose the current state and,
 * during a fade, the previous one; Step moves their clocks, and Pose turns them into joint
 * transforms. Between the two stands a Program, which ties a baked table shared across animators
 * to the joints and rest values of one animator. Cached work is checked by counters: rests_ tells
 * when a Program is out of date, stamp_ when the values already written to the joints are. Pose
 * therefore refreshes the joints first, then fetches programs, and only then sizes its buffers,
 * since fetching a program may add joints.
 */
#include "engine/scene3d/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/scene3d/camera.h"

namespace engine {

// A state's tracks as one table: each animated channel (a track's position,
// rotation or scale that changes) is a column of four floats (the fourth unused);
// channels that hold one value throughout are kept as that value.
struct BakedState {
  AnimatorState source;  // tells apart states whose hashes meet
  BakedTracks table;
  struct Channel {
    int track;
    int channel;  // 0 position, 1 rotation, 2 scale
  };
  // Entry i describes floats 4*i to 4*i+3 of a table row. A channel without keys is in neither
  // this list nor fixed, and so keeps the joint's rest.
  std::vector<Channel> columns;
  struct Fixed {
    Channel at;
    vec3 value;
  };
  std::vector<Fixed> fixed;
};

namespace {
// A table column's four floats, lerped as one vector.
typedef float Lanes __attribute__((vector_size(16)));

std::uint32_t g_nextTurn = 0;
// The main camera's position as last looked up, valid for one world and one frame. The null world
// matches no real one, so the first animator to ask does the lookup.
struct Eye {
  const World* world = nullptr;
  std::int64_t frame = -1;
  bool found = false;
  vec3 position{0.f};
} g_eye;

const Keyframes& ChannelKeys(const JointTrack& t, int channel) {
  return channel == 0 ? t.position : channel == 1 ? t.rotation : t.scale;
}

// Compares just what shapes the motion. Name, next and nextTransition are left out, so states that
// differ only in those can share a table.
bool SameState(const AnimatorState& a, const AnimatorState& b) {
  if (a.length != b.length || a.loop != b.loop || a.joints.size() != b.joints.size()) return false;
  for (size_t i = 0; i < a.joints.size(); ++i) {
    const JointTrack &x = a.joints[i], &y = b.joints[i];
    if (x.joint != y.joint || !(x.position == y.position) || !(x.rotation == y.rotation) || !(x.scale == y.scale))
      return false;
  }
  return true;
}

// Only picks the list to search in SharedTablesMap; SameState decides, so two states with the same
// hash cost an extra comparison and are not mixed up.
std::uint64_t HashState(const AnimatorState& s) {
  std::uint64_t h = kHashSeed;
  h = HashBytes(h, &s.length, sizeof s.length);
  h = HashBytes(h, &s.loop, sizeof s.loop);
  for (const JointTrack& t : s.joints) {
    h = HashBytes(h, t.joint.data(), t.joint.size());
    for (int c = 0; c < 3; ++c) {
      const Keyframes& k = ChannelKeys(t, c);
      h = HashBytes(h, k.times.data(), k.times.size() * sizeof(float));
      h = HashBytes(h, k.values.data(), k.values.size() * sizeof(vec4));
      // The channel number separates the channels: without it, a joint with keys only for position
      // would hash like one with the same keys only for rotation.
      h = HashBytes(h, &c, sizeof c);
    }
  }
  return h;
}

// Exact comparison of the first three floats. With no values the loop does not run, so front() is
// not reached and the answer is true; Shared skips empty channels before asking.
bool Constant(const Keyframes& k) {
  for (const vec4& v : k.values)
    if (vec3(v) != vec3(k.values.front())) return false;
  return true;
}

// Process-wide, let go at World teardown.
std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const BakedState>>>& SharedTablesMap() {
  static std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const BakedState>>> tables;
  return tables;
}

}  // namespace

Animator::Animator() : turn_(g_nextTurn++) {}

void Animator::ResetTurns() {
  // Forgetting the eye matters as much as the count: a later world could have the same address and
  // frame number as the cached one. Programs still holding a table keep it alive through their own
  // shared_ptr.
  g_nextTurn = 0;
  g_eye = {};
  SharedTablesMap().clear();
}

size_t Animator::SharedTables() {
  size_t n = 0;
  for (const auto& [hash, list] : SharedTablesMap()) n += list.size();
  return n;
}

// Returns the table of an equal state if there is one, and otherwise bakes and lists a new one.
// Moving channels go to the table, unchanging ones to fixed.
std::shared_ptr<const BakedState> Animator::Shared(const AnimatorState& s) {
  auto& list = SharedTablesMap()[HashState(s)];
  for (const auto& b : list)
    if (SameState(b->source, s)) return b;
  auto b = std::make_shared<BakedState>();
  // A full copy, so later lookups compare with the keys as they were baked, even if the caller's
  // state has changed or gone.
  b->source = s;
  std::vector<const Keyframes*> tracks;
  std::vector<int> widths;
  for (size_t k = 0; k < s.joints.size(); ++k)
    for (int c = 0; c < 3; ++c) {
      const Keyframes& keys = ChannelKeys(s.joints[k], c);
      if (keys.empty()) continue;
      const BakedState::Channel at{static_cast<int>(k), c};
      if (Constant(keys)) {
        b->fixed.push_back({at, vec3(keys.values.front())});
      } else {
        // columns, tracks and widths grow together, which keeps the table's column order equal to
        // that of columns.
        b->columns.push_back(at);
        tracks.push_back(&keys);
        // Four floats, the keys' unused fourth (0) included, so a column lerps as one vector.
        widths.push_back(4);
      }
    }
  b->table = BakedTracks::Bake(tracks.data(), widths.data(), tracks.size(), s.length);
  list.push_back(b);
  return b;
}

bool Animator::HasState(std::string_view name) const { return FindState(name) != nullptr; }

const AnimatorState* Animator::FindState(std::string_view name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

// The first of several states with one name wins, as in FindState, so looking up again by name
// lands on the state Play would choose.
int Animator::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimatorState* Animator::StateAt(int index) const {
  return index >= 0 && static_cast<size_t>(index) < states.size() ? &states[static_cast<size_t>(index)] : nullptr;
}

// Names outlive the list, pointers do not. If the new list lacks a name its pointer becomes null,
// and without a current state nothing is stepped or posed. The program hints belong to the old
// list and are dropped too.
void Animator::SeeStates() const {
  statesSeen_ = states.data();
  statesEnd_ = std::to_address(states.cend());
  cur_ = current_.empty() ? nullptr : StateAt(IndexOf(current_));
  prev_ = previous_.empty() ? nullptr : StateAt(IndexOf(previous_));
  curProgram_ = prevProgram_ = nullptr;
}

void Animator::Play(std::string_view name, float normalizedTime) {
  const AnimatorState* s = FindState(name);
  if (!s) {
    Log::Warn("Animator on \"" + gameObject()->path() + "\" has no state \"" + std::string(name) + "\"");
    return;
  }
  const bool same = current_ == name;
  previous_.clear();
  prev_ = nullptr;
  fadeElapsed_ = fadeDuration_ = 0.f;
  if (normalizedTime >= 0.f) {
    // May lie past the end: 1.5 of a 2 second state gives 3, which LocalTime later wraps to 1 or
    // clamps to 2.
    time_ = normalizedTime * s->length;
  } else if (!same || (!s->loop && time_ >= s->length)) {
    time_ = 0.f;
  }
  // Taken from the state, not from name, which may be a view of previous_, cleared above.
  current_ = s->name;
  cur_ = s;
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
  // Measured in the target's length: a transition of 0.1 into a 2 second state fades for 0.2
  // seconds. A target of length 0 gives no fade and goes to Play, which poses at once.
  const float duration = std::max(0.f, transition) * s->length;
  if (current_.empty() || duration <= 0.f) {
    Play(name, std::max(0.f, normalizedTime));
    return;
  }
  previous_ = current_;
  // Must come before current_ changes, because Current may have to look the state up again by that
  // name. Only one outgoing state is kept, so a fade begun during another blends from the state
  // that was current.
  prev_ = Current();
  previousTime_ = time_;
  current_ = s->name;
  cur_ = s;
  time_ = std::max(0.f, normalizedTime) * s->length;
  fadeElapsed_ = 0.f;
  fadeDuration_ = duration;
}

float Animator::normalizedTime() const {
  const AnimatorState* s = Current();
  // A state without length counts as finished (1); no state at all gives 0.
  if (!s || s->length <= 0.f) return s ? 1.f : 0.f;
  return s->loop ? time_ / s->length : std::min(1.f, time_ / s->length);
}

float Animator::transitionProgress() const {
  if (previous_.empty() || fadeDuration_ <= 0.f) return 0.f;
  return std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f);
}

// Maps a running clock to a time inside the table. With length 2, time 5 becomes 5 - 2 * 2 = 1
// when looping and 2 when clamped.
float Animator::LocalTime(const AnimatorState& s, float time) const {
  if (s.length <= 0.f) return 0.f;
  if (!s.loop) return std::min(time, s.length);
  // The whole loops taken off without fmod's cost; rounding kept inside the loop.
  const float t = time - s.length * std::floor(time / s.length);
  return t < 0.f ? 0.f : t < s.length ? t : 0.f;
}

[[gnu::always_inline]] inline void Animator::Step(float dt) {
  const AnimatorState* s = Current();
  if (!s) return;
  // A negative speed holds the clocks still; it does not play backwards.
  const float step = std::max(0.f, dt * speed);
  time_ += step;
  if (!s->loop) time_ = std::min(time_, s->length);
  if (!previous_.empty()) {
    // Not clamped here, since LocalTime wraps or clamps it when the outgoing state is sampled.
    previousTime_ += step;
    fadeElapsed_ += step;
    if (fadeElapsed_ >= fadeDuration_) previous_.clear(), prev_ = nullptr;
  }
  // Waits for a running fade to finish before chaining on. A state naming itself as next stays on
  // its last pose, as CrossFade would otherwise restart an ended clamped state.
  if (!s->loop && time_ >= s->length && !s->next.empty() && previous_.empty() && s->next != current_)
    CrossFade(s->next, s->nextTransition);
}

[[gnu::always_inline]] inline bool Animator::PoseDue() const {
  if (farPoseDistance <= 0.f || farPoseInterval <= 1) return true;
  const GameObject* o = gameObject();
  const std::int64_t frame = o->world().frameCount();
  // With an interval of 4, the animator with turn 1 poses on frames 3, 7, 11 and so on, wherever
  // the camera is. The check above keeps the divisor at 2 or more.
  if ((static_cast<std::uint64_t>(frame) + turn_) % static_cast<std::uint64_t>(farPoseInterval) == 0) return true;
  // Where the camera is, found once a frame for every animator that asks.
  if (g_eye.frame != frame || g_eye.world != &o->world()) {
    const Camera* cam = Camera::Main();
    g_eye = {&o->world(), frame, cam != nullptr, cam ? cam->transform().position() : vec3(0.f)};
  }
  if (!g_eye.found) return true;
  // Compared squared, which saves a square root.
  const vec3 d = o->transform().position() - g_eye.position;
  return glm::dot(d, d) <= farPoseDistance * farPoseDistance;
}

void Animator::CaptureRest(Joint& j, GameObject* o) {
  j.object = o;
  j.found = o != nullptr;
  j.transform = o ? &o->transform() : nullptr;
  // rests_ stays as it is when nothing was found, so a repeated search in vain does not make every
  // program again.
  if (!o) return;
  j.restPosition = o->transform().localPosition;
  j.restRotation = o->transform().localEulerAngles;
  j.restScale = o->transform().localScale;
  ++rests_;
}

// A name that is not found still gets an entry in joints_, so its slots exist and a later call can
// search again. The returned pointer holds only until joints_ grows.
Animator::Joint* Animator::FindJoint(const std::string& name) {
  for (Joint& j : joints_)
    if (j.name == name) {
      // Re-find a joint that was replaced; the rest pose is taken from the new one.
      if (!j.object) CaptureRest(j, gameObject()->FindInDescendants(name));
      return j.found ? &j : nullptr;
    }
  Joint j;
  j.name = name;
  CaptureRest(j, gameObject()->FindInDescendants(name));
  joints_.push_back(j);
  ++rests_;  // programs made before do not know the new joint
  return joints_.back().found ? &joints_.back() : nullptr;
}

void Animator::RefreshJoints() {
  const std::uint64_t released = gameObject()->world().releaseCount();
  if (released == jointsSeen_) return;
  jointsSeen_ = released;
  // Makes the next unblended pose rebuild columns_, whose pointers lead into the transforms
  // resolved before.
  ++stamp_;
  for (Joint& j : joints_) {
    if (!j.found) continue;
    GameObject* o = j.object.get();
    // A joint object replaced since it was found is found again by name, its rest
    // pose taken from the new one.
    if (!o) {
      CaptureRest(j, gameObject()->FindInDescendants(j.name));
    } else {
      j.transform = &o->transform();
    }
  }
}

const Animator::Program* Animator::ProgramSlow(const AnimatorState& s) {
  const auto k = static_cast<size_t>(&s - states.data());
  if (&s < states.data() || k >= states.size()) return nullptr;
  if (programs_.size() != states.size()) {
    programs_.assign(states.size(), {});
    // Both hints point into programs_, whose elements were just replaced.
    curProgram_ = prevProgram_ = nullptr;
  }
  Program& p = programs_[k];
  if (p.Fits(s, rests_)) return &p;
  return MakeProgram(s, p);
}

const Animator::Program* Animator::MakeProgram(const AnimatorState& s, Program& p) {
  // Joints the state names are bound first: they may add to joints_ (and rests).
  std::vector<int> bound;
  bound.reserve(s.joints.size());
  for (const JointTrack& t : s.joints) {
    Joint* j = FindJoint(t.joint);
    // Kept as an index, because the next FindJoint may grow joints_ and move its elements.
    bound.push_back(j ? static_cast<int>(j - joints_.data()) : -1);
  }
  // When only the rests or joints changed, the table is still right and the shared lookup is
  // skipped.
  if (!p.baked || !SameState(p.baked->source, s)) p.baked = Shared(s);
  // A program made again in place keeps its address, so posed_ alone would not show the change;
  // the new stamp does.
  ++stamp_;
  p.state = &s;
  p.tracks = s.joints.data();
  p.tracksEnd = std::to_address(s.joints.cend());
  // Read after the joints are bound, since binding may raise rests_ and the program would then
  // never fit.
  p.rests = rests_;
  // Covers all joints known so far, including those named only by other states, which this state
  // thereby returns to rest. Rests go in first and the state's unchanging tracks over them.
  p.fixed.resize(joints_.size() * 3);
  for (size_t i = 0; i < joints_.size(); ++i) {
    p.fixed[i * 3] = joints_[i].restPosition;
    p.fixed[i * 3 + 1] = joints_[i].restRotation;
    p.fixed[i * 3 + 2] = joints_[i].restScale;
  }
  for (const BakedState::Fixed& f : p.baked->fixed)
    if (const int j = bound[static_cast<size_t>(f.at.track)]; j >= 0)
      p.fixed[static_cast<size_t>(j) * 3 + static_cast<size_t>(f.at.channel)] = f.value;
  p.columnSlots.clear();
  for (const BakedState::Channel& c : p.baked->columns) {
    const int j = bound[static_cast<size_t>(c.track)];
    // Joint 2's rotation is slot 2 * 3 + 1 = 7; Pose undoes this with 7 / 3 = 2 and 7 % 3 = 1.
    p.columnSlots.push_back(j < 0 ? -1 : j * 3 + c.channel);
  }
  return &p;
}

// Fills a whole pose for blending: fixed values everywhere, then the animated slots over them. The
// buffer must hold as many vec3 as p.fixed.
void Animator::Sample(const Program& p, const AnimatorState& s, float time, vec3* pose) {
  std::copy(p.fixed.begin(), p.fixed.end(), pose);
  const BakedTracks& table = p.baked->table;
  if (table.width == 0) return;
  row_.resize(static_cast<size_t>(table.width));
  table.Sample(LocalTime(s, time), row_.data());
  const float* v = row_.data();
  // v moves on for unbound columns too, so the later ones still read their own floats.
  for (const int slot : p.columnSlots) {
    if (slot >= 0) pose[slot] = vec3(v[0], v[1], v[2]);
    v += 4;
  }
}

namespace {
vec3* Field(Transform& t, int channel) {
  return channel == 0 ? &t.localPosition : channel == 1 ? &t.localEulerAngles : &t.localScale;
}
}  // namespace

// ApplyPose's work, in line in the per-frame step.
[[gnu::always_inline]] inline void Animator::Pose(const AnimatorState* cur, const AnimatorState* prev) {
  if (!cur) return;
  RefreshJoints();
  // Both states' programs first: either may bind joints the other does not name.
  const Program* pc = ProgramFor(*cur, curProgram_);
  const Program* pp = prev ? ProgramFor(*prev, prevProgram_) : nullptr;
  if (pp) pc = ProgramFor(*cur, curProgram_);  // again, had the previous state added joints
  if (!pc) return;
  const size_t n = joints_.size();
  if (!pp) {
    // The stamp catches what the pointer cannot: a program made again in place, or transforms
    // resolved anew.
    if (posed_ != pc || posedStamp_ != stamp_) {
      WriteJoints(pc->fixed.data());
      columns_.clear();
      for (size_t c = 0; c < pc->columnSlots.size(); ++c) {
        const int slot = pc->columnSlots[c];
        Transform* t = slot >= 0 ? joints_[static_cast<size_t>(slot / 3)].transform : nullptr;
        if (t) columns_.push_back({Field(*t, slot % 3), static_cast<int>(c * 4)});
      }
      posed_ = pc;
      posedStamp_ = stamp_;
    }
    // Each animated column lerped from the two rows straight into its joint.
    const float *a, *b;
    const float k = pc->baked->table.Rows(LocalTime(*cur, time_), &a, &b);
    if (!a) return;
    const Lanes kk = {k, k, k, k};
    for (const Column& c : columns_) {
      Lanes x, y;
      // memcpy because the rows and the vec3 fields need not have the 16-byte alignment of Lanes.
      std::memcpy(&x, a + c.src, sizeof x);
      std::memcpy(&y, b + c.src, sizeof y);
      // With k = 0.25, a value going from 2 to 6 becomes 3.
      const Lanes v = x + (y - x) * kk;
      // Copies three of the four lanes; a full store would overwrite what follows the field.
      std::memcpy(static_cast<void*>(c.dst), &v, sizeof(vec3));
    }
    return;
  }
  // The blend overwrites the fixed values too, so the first pose after the fade has to write them
  // again.
  posed_ = nullptr;
  pose_.resize(n * 3);
  Sample(*pc, *cur, time_, pose_.data());
  fadingPose_.resize(n * 3);
  Sample(*pp, *prev, previousTime_, fadingPose_.data());
  const float w = transitionProgress();
  const vec3* from = fadingPose_.data();
  vec3* to = pose_.data();
  // Each number is blended on its own, Euler angles included. At 0.05 of a 0.2 second fade w is
  // 0.25, and 10 to 20 gives 12.5.
  for (size_t i = 0; i < n * 3; ++i) to[i] = from[i] + (to[i] - from[i]) * w;
  WriteJoints(pose_.data());
}

void Animator::ApplyPose() { Pose(Current(), Previous()); }

// Does not ask PoseDue, so the pose is applied however far the camera is.
void Animator::Advance(float dt) {
  Step(dt);
  ApplyPose();
}

void Animator::WriteJoints(const vec3* pose) {
  for (const Joint& j : joints_) {
    if (Transform* t = j.transform) {
      t->localPosition = pose[0];
      t->localEulerAngles = pose[1];
      t->localScale = pose[2];
    }
    // Also steps past joints without a transform, to stay in line with joints_.
    pose += 3;
  }
}

void Animator::OnEnable() {
  // Asking first avoids Play's warning. With no usable default, whatever was playing carries on;
  // otherwise each enabling starts the default from 0.
  if (!defaultState.empty() && HasState(defaultState)) {
    current_.clear();
    cur_ = nullptr;
    Play(defaultState, 0.f);
  }
}

void Animator::LateUpdate() {
  Step(gameObject()->world().deltaTime());
  // Step looked at the states list: cur_ and prev_ are those of this list.
  if (PoseDue()) Pose(cur_, prev_);
}

void Animator::Configure(const nlohmann::json& s) {
  speed = json::Float(s, "speed", speed);
  farPoseDistance = json::Float(s, "farPoseDistance", farPoseDistance);
  farPoseInterval = json::Int(s, "farPoseInterval", farPoseInterval);
  defaultState = json::String(s, "defaultState", defaultState);
  auto it = s.find("states");
  // Without a usable "states" list the present states stay, so settings can change speed or
  // distances alone.
  if (it == s.end()) return;
  if (!it->is_array()) {
    Log::Warn("Animator: \"states\" is not a list");
    return;
  }
  states.clear();
  for (const auto& js : *it) {
    AnimatorState st;
    st.name = json::String(js, "name");
    // An empty current_ means that nothing plays, so a state with an empty name could not be told
    // from none.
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
        // A channel left out stays empty, and the joint keeps its rest there.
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
