/*
 * Moves tweens forward on each AfterTimers call and lets callers steer them through
 * generation-checked handles. Factories build a leaf Node from a getter, a setter and an end
 * value; a Sequence gathers nodes as timed children and drives them itself. Advance passes the new
 * time to SetFull, which splits it into loop and position, then through ApplyLoop, which mirrors
 * yoyo loops, to ApplyAt, which writes the value or moves the children. Setters and callbacks run
 * inside that path and may kill a node, so ids are resolved again after them, and released nodes
 * wait in a graveyard until the next step.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene3d/color_target.h"
#include "engine/time/timers.h"
#include "engine/core/slots.h"

namespace engine {

// A node is a leaf, a sequence or a callback item, told apart by `sequence` and by whether
// `callback` is set.
struct TweenSystem::Node {
  TweenId id;
  bool sequence = false;
  // leaf
  int components = 1;
  std::function<vec4()> get;
  std::function<void(vec4)> set;
  vec4 start{0.f}, end{0.f};
  bool snapping = false;
  Ease ease = kDefaultEase;
  // zero-length callback item of a sequence
  std::function<void()> callback;
  // sequence
  struct Child {
    TweenId id;
    double at;
  };
  // Sorted by `at`, equal times in the order added. ApplyAt stops at the first child beyond its
  // time and so depends on this order.
  std::vector<Child> children;
  double lastAppendAt = 0;
  // common
  double duration = 0;  // one loop
  int loops = 1;        // -1 endless
  LoopType loopType = LoopType::Restart;
  bool autoKill = true;
  bool playing = true;
  bool backwards = false;
  bool complete = false;
  bool started = false;  // start values captured
  bool nested = false;
  bool killed = false;
  double full = 0;  // time from the start, loops included
  std::int64_t bornFrame = 0;
  // A sequence also holds the targets of its children, so losing one object ends the whole
  // sequence.
  std::vector<ObjectRef> targets;
  std::vector<std::function<void()>> onComplete;

  bool endless() const { return loops < 0; }
  // Infinity spares callers a special case: Goto's clamp gets no upper limit, and Advance never
  // finds an endless tween done.
  double total() const { return endless() ? std::numeric_limits<double>::infinity() : duration * loops; }
};

namespace {

// Generations never repeat across systems, so a handle kept from an earlier World
// cannot name a tween of a later one.
std::uint32_t g_nextGeneration = 1;

// Looks the system up without creating it. Handle calls go through here, so they act only while
// the World that holds their tween is the current one.
TweenSystem* Existing() {
  World* w = World::Current();
  return w ? w->GetSystem<TweenSystem>() : nullptr;
}

// Rounds only the first n components, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
vec4 Snap(vec4 v, int n) {
  for (int i = 0; i < n; ++i) v[i] = std::round(v[i]);
  return v;
}

using NodePtr = std::unique_ptr<TweenSystem::Node>;

// The start value is not read here but when the node is first applied. A negative duration becomes
// 0, which ApplyAt treats as a jump to the end value.
NodePtr Leaf(int components, std::function<vec4()> get, std::function<void(vec4)> set, vec4 end, float duration,
             GameObject* target) {
  auto n = std::make_unique<TweenSystem::Node>();
  n->components = components;
  n->get = std::move(get);
  n->set = std::move(set);
  n->end = end;
  n->duration = std::max(0.f, duration);
  if (target) n->targets.emplace_back(target);
  return n;
}

}  // namespace

// --- factories ----------------------------------------------------------------

namespace {

// A tween of one of the transform's vec3 fields, reading and writing it through a
// weak reference so a destroyed object is simply left alone.
NodePtr TransformLeaf(GameObject* obj, vec3 Transform::*field, vec3 to, float duration) {
  ObjectRef ref(obj);
  return Leaf(
      3, [ref, field] { return ref ? vec4(ref->transform().*field, 0.f) : vec4(0.f); },
      [ref, field](vec4 v) {
        if (ref) ref->transform().*field = vec3(v);
      },
      vec4(to, 0.f), duration, obj);
}

}  // namespace

Tween Tween::Scale(GameObject* obj, vec3 to, float duration) {
  if (!obj) return {};
  return Tween(TweenSystem::Get(obj->world()).Create(TransformLeaf(obj, &Transform::localScale, to, duration)));
}

// With snapping the written position is rounded to whole units, while the interpolation itself
// keeps its fractions.
Tween Tween::LocalMove(GameObject* obj, vec3 to, float duration, bool snapping) {
  if (!obj) return {};
  Tween t(TweenSystem::Get(obj->world()).Create(TransformLeaf(obj, &Transform::localPosition, to, duration)));
  return t.SetSnapping(snapping);
}

// Each Euler angle is interpolated as a plain number, with no search for the shorter way round:
// from 350 to 10 it turns back through 180 instead of crossing 360.
Tween Tween::LocalRotate(GameObject* obj, vec3 toEuler, float duration) {
  if (!obj) return {};
  return Tween(
      TweenSystem::Get(obj->world()).Create(TransformLeaf(obj, &Transform::localEulerAngles, toEuler, duration)));
}

Tween Tween::AnchorPos(GameObject* obj, vec2 to, float duration, bool snapping) {
  if (!obj) return {};
  // Checked up front for the warning, yet the lambdas look the RectTransform up again on each use,
  // because the object or the component may be gone by then.
  if (!obj->rectTransform()) {
    Log::Warn("AnchorPos tween on \"" + obj->path() + "\", which has no RectTransform; ignored");
    return {};
  }
  ObjectRef ref(obj);
  Tween t(TweenSystem::Get(obj->world())
              .Create(Leaf(
                  2,
                  [ref] {
                    RectTransform* rt = ref ? ref->rectTransform() : nullptr;
                    return rt ? vec4(rt->anchoredPosition, 0.f, 0.f) : vec4(0.f);
                  },
                  [ref](vec4 v) {
                    if (RectTransform* rt = ref ? ref->rectTransform() : nullptr) rt->SetAnchoredPosition(vec2(v));
                  },
                  vec4(to, 0.f, 0.f), duration, obj)));
  return t.SetSnapping(snapping);
}

Tween Tween::Color(GameObject* obj, vec4 to, float duration) {
  if (!obj) return {};
  if (!obj->GetComponent<IColorTarget>()) {
    Log::Warn("Color tween on \"" + obj->path() + "\", which has no coloured graphic; ignored");
    return {};
  }
  ObjectRef ref(obj);
  return Tween(TweenSystem::Get(obj->world())
                   .Create(Leaf(
                       4,
                       [ref] {
                         IColorTarget* g = ref ? ref->GetComponent<IColorTarget>() : nullptr;
                         return g ? g->GetColor() : vec4(0.f);
                       },
                       [ref](vec4 v) {
                         if (IColorTarget* g = ref ? ref->GetComponent<IColorTarget>() : nullptr) g->SetColor(v);
                       },
                       to, duration, obj)));
}

// Tweens only the alpha. The setter reads the current colour and replaces w, so red, green and
// blue changed by other code during the fade are kept.
Tween Tween::Fade(GameObject* obj, float alpha, float duration) {
  if (!obj) return {};
  if (!obj->GetComponent<IColorTarget>()) {
    Log::Warn("Fade tween on \"" + obj->path() + "\", which has no coloured graphic; ignored");
    return {};
  }
  ObjectRef ref(obj);
  return Tween(TweenSystem::Get(obj->world())
                   .Create(Leaf(
                       1,
                       [ref] {
                         IColorTarget* g = ref ? ref->GetComponent<IColorTarget>() : nullptr;
                         return vec4(g ? g->GetColor().w : 0.f);
                       },
                       [ref](vec4 v) {
                         if (IColorTarget* g = ref ? ref->GetComponent<IColorTarget>() : nullptr) {
                           vec4 c = g->GetColor();
                           c.w = v.x;
                           g->SetColor(c);
                         }
                       },
                       vec4(alpha), duration, obj)));
}

// Without an owner the tween has no target to watch and runs in the current World until it
// finishes or is killed, so whatever the two functions capture must stay valid that long. With an
// owner it is dropped once the owner is gone.
Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                GameObject* owner) {
  World* w = owner ? &owner->world() : World::Current();
  if (!w || !getter || !setter) return {};
  return Tween(TweenSystem::Get(*w).Create(Leaf(
      1, [g = std::move(getter)] { return vec4(g()); }, [s = std::move(setter)](vec4 v) { s(v.x); }, vec4(to), duration,
      owner)));
}

// --- handle -------------------------------------------------------------------

namespace {

// The node a control call may act on: alive and not owned by a sequence.
TweenSystem::Node* Top(TweenId id, TweenSystem** sys) {
  *sys = Existing();
  TweenSystem::Node* n = *sys ? (*sys)->Resolve(id) : nullptr;
  if (n && n->nested) {
    Log::Warn("a tween inside a sequence is controlled through its sequence; call ignored");
    return nullptr;
  }
  return n;
}

}  // namespace

bool Tween::valid() const {
  TweenSystem* s = Existing();
  return s && s->Resolve(id_);
}

Tween& Tween::SetEase(Ease ease) {
  if (TweenSystem* s = Existing())
    if (auto* n = s->Resolve(id_)) n->ease = ease;
  return *this;
}

Tween& Tween::SetSnapping(bool snap) {
  if (TweenSystem* s = Existing())
    if (auto* n = s->Resolve(id_)) n->snapping = snap;
  return *this;
}

// Must come before the start and before joining: a sequence adds up total() when the child joins,
// and a later change would leave its duration wrong. A negative count means endless, and 0 becomes
// 1.
Tween& Tween::SetLoops(int count, LoopType type) {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  if (!n) return *this;
  if (n->nested || n->started) {
    Log::Warn("SetLoops after a tween started or joined a sequence; ignored");
    return *this;
  }
  n->loops = count < 0 ? -1 : std::max(1, count);
  n->loopType = type;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (TweenSystem* s = Existing())
    if (auto* n = s->Resolve(id_)) n->autoKill = autoKill;
  return *this;
}

// Callbacks add up and run in the order they were added; an empty function is ignored.
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (TweenSystem* s = Existing())
    if (auto* n = s->Resolve(id_); n && fn) n->onComplete.push_back(std::move(fn));
  return *this;
}

// A tween that completed going forward stays stopped; Restart or PlayBackward gets it moving
// again.
void Tween::Play() {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) {
    if (n->complete && !n->backwards) return;
    n->playing = true;
  }
}

void Tween::Pause() {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) n->playing = false;
}

void Tween::TogglePause() {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) n->playing ? Pause() : Play();
}

void Tween::PlayForward() {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) {
    n->backwards = false;
    if (!n->complete) n->playing = true;
  }
}

// Clears `complete` so that a finished tween can run back. At time 0 there is nothing to undo, so
// it does not start playing.
void Tween::PlayBackward() {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) {
    n->backwards = true;
    n->complete = false;
    n->playing = n->full > 0;
  }
}

void Tween::Rewind() {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) {
    // A tween that never started has written nothing to undo, and moving it to 0 would capture its
    // start value too early.
    if (n->started) s->GotoTime(n, 0);
    n->full = 0;
    n->playing = false;
    n->complete = false;
    n->backwards = false;
  }
}

// Rewind leaves the tween paused, so the node is resolved once more and set playing.
void Tween::Restart() {
  Rewind();
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) n->playing = true;
}

// Jumps to the end and then runs Finish, so the completion callbacks fire and auto-kill applies.
// Endless tweens have no end to jump to and are left alone.
void Tween::Complete() {
  TweenSystem* s;
  auto* n = Top(id_, &s);
  if (!n || n->endless() || n->complete) return;
  const TweenId id = n->id;
  s->GotoTime(n, n->total());
  if ((n = s->Resolve(id))) s->Finish(n);  // a callback on the way may have killed it
}

void Tween::Kill(bool complete) {
  TweenSystem* s;
  if (auto* n = Top(id_, &s)) s->KillNode(n, complete);
}

// Moves to a time counted across all loops, clamped to [0, total]. Reaching the end marks the
// tween complete but does not go through Finish, so its own completion callbacks do not run and it
// is not auto-killed.
void Tween::Goto(float time, bool andPlay) {
  TweenSystem* s;
  auto* n = Top(id_, &s);
  if (!n) return;
  const double t = std::clamp(static_cast<double>(time), 0.0, n->total());
  const TweenId id = n->id;
  s->GotoTime(n, t);
  if (!(n = s->Resolve(id))) return;
  n->complete = !n->endless() && t >= n->total();
  n->playing = andPlay && !n->complete;
}

// A nested tween reports false even while its sequence is moving it.
bool Tween::isPlaying() const {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  return n && n->playing && !n->nested;
}

bool Tween::isComplete() const {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  return n && n->complete;
}

bool Tween::isBackwards() const {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  return n && n->backwards;
}

float Tween::duration(bool includeLoops) const {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  if (!n) return 0.f;
  // An endless tween reports one loop even with includeLoops, since its total is infinite.
  return static_cast<float>(includeLoops && !n->endless() ? n->total() : n->duration);
}

float Tween::elapsed(bool includeLoops) const {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  if (!n) return 0.f;
  if (includeLoops || n->duration <= 0) return static_cast<float>(n->full);
  return static_cast<float>(n->full - completedLoops() * n->duration);
}

int Tween::completedLoops() const {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  if (!n || n->duration <= 0) return 0;
  // The small addition absorbs rounding, so a quotient of 2.9999999999 counts as 3 loops. The cap
  // below keeps a finite tween from reporting more loops than it has.
  int k = static_cast<int>(std::floor(n->full / n->duration + 1e-9));
  if (!n->endless()) k = std::min(k, n->loops);
  return k;
}

// --- sequence -----------------------------------------------------------------

Sequence Sequence::Create(GameObject* owner) {
  World* w = owner ? &owner->world() : World::Current();
  if (!w) return {};
  auto n = std::make_unique<TweenSystem::Node>();
  n->sequence = true;
  if (owner) n->targets.emplace_back(owner);
  return Sequence(TweenSystem::Get(*w).Create(std::move(n)));
}

namespace {

// Adds `t` to the sequence at `at`; false (and a warning) when it cannot join.
bool AddChild(TweenId seqId, Tween t, double at, bool join) {
  TweenSystem* s = Existing();
  auto* seq = s ? s->Resolve(seqId) : nullptr;
  auto* c = s ? s->Resolve(t.id()) : nullptr;
  if (!seq || !c) return false;
  // Once started, a sequence no longer accepts children, and a started child would already hold a
  // start value taken at the wrong moment.
  if (seq->started || c == seq || c->nested || c->started) {
    Log::Warn("a tween can join a sequence only before either has started, and only once");
    return false;
  }
  if (c->endless()) {
    Log::Warn("an endless tween cannot be part of a sequence; it plays once there");
    c->loops = 1;
  }
  c->nested = true;
  c->playing = false;
  // Append a 1 s tween: it sits at 0 and the duration becomes 1. Append a 2 s one: it sits at 1,
  // duration 3. Join a 3 s one: it also sits at 1, ends at 4, and the duration becomes 4.
  const double end = at + c->total();
  auto it = std::upper_bound(seq->children.begin(), seq->children.end(), at,
                             [](double v, const TweenSystem::Node::Child& ch) { return v < ch.at; });
  seq->children.insert(it, {c->id, at});
  // Only appended items move this mark, so several joins in a row all line up with the same
  // appended tween.
  if (!join) seq->lastAppendAt = at;
  seq->duration = std::max(seq->duration, end);
  seq->targets.insert(seq->targets.end(), c->targets.begin(), c->targets.end());
  return true;
}

}  // namespace

Sequence& Sequence::Append(Tween t) {
  TweenSystem* s = Existing();
  if (auto* n = s ? s->Resolve(id_) : nullptr) AddChild(id_, t, n->duration, false);
  return *this;
}

// Adds no child; it only lengthens the duration, so the next Append starts later. A Join after it
// still lines up with the last appended item.
Sequence& Sequence::AppendInterval(float seconds) {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  if (n && !n->started) n->duration += std::max(0.f, seconds);
  return *this;
}

// The callback becomes a zero-length node at the current end. It counts as appended, so a
// following Join starts together with it.
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  TweenSystem* s = Existing();
  auto* n = s ? s->Resolve(id_) : nullptr;
  if (!n || !fn) return *this;
  auto item = std::make_unique<TweenSystem::Node>();
  item->callback = std::move(fn);
  const TweenId cid = s->Create(std::move(item));
  AddChild(id_, Tween(cid), n->duration, false);
  return *this;
}

Sequence& Sequence::Join(Tween t) {
  TweenSystem* s = Existing();
  if (auto* n = s ? s->Resolve(id_) : nullptr) AddChild(id_, t, n->lastAppendAt, true);
  return *this;
}

// Places the tween at an absolute time, with negative times moved to 0. It goes in as a join, so
// later Join calls are unaffected.
Sequence& Sequence::Insert(float at, Tween t) {
  AddChild(id_, t, std::max(0.f, at), true);
  return *this;
}

// --- system -------------------------------------------------------------------

TweenSystem::TweenSystem() = default;
// Defaulted here because Node is complete only in this file, and deleting the owned nodes needs
// the full type.
TweenSystem::~TweenSystem() = default;

// Needs a current World, as the pointer is dereferenced without a test.
TweenSystem& TweenSystem::Get() { return Get(*World::Current()); }

TweenSystem& TweenSystem::Get(World& world) {
  if (TweenSystem* s = world.GetSystem<TweenSystem>()) return *s;
  return world.AddSystem<TweenSystem>();
}

// Index 0 means no tween, and the others are slot + 1. A reused slot has a new generation, so an
// old handle resolves to null instead of to the slot's next tween.
TweenSystem::Node* TweenSystem::Resolve(TweenId id) const {
  if (id.index == 0 || id.index > slots_.size()) return nullptr;
  const Slot& s = slots_[id.index - 1];
  return s.generation == id.generation && s.node && !s.node->killed ? s.node.get() : nullptr;
}

TweenId TweenSystem::Create(std::unique_ptr<Node> node) {
  // Read before AcquireSlot takes from the free list. Only a new slot needs a generation here; a
  // reused one got its next generation in Release.
  const bool grows = free_.empty();
  const std::uint32_t slot = AcquireSlot(slots_, free_);
  if (grows) slots_[slot].generation = g_nextGeneration++;
  const TweenId id{slot + 1, slots_[slot].generation};
  node->id = id;
  World* w = World::Current();
  // AfterTimers compares this with the current frame, so a new tween is not advanced in the frame
  // that made it.
  node->bornFrame = w ? w->frameCount() : 0;
  slots_[slot].node = std::move(node);
  order_.push_back(id);
  return id;
}

// Ends a node and its children without running completion callbacks. `killed` is set first, so
// Resolve stops returning the node at once and a second Release does nothing.
void TweenSystem::Release(Node* n) {
  if (n->killed) return;
  n->killed = true;
  for (const Node::Child& c : n->children)
    if (Node* child = Resolve(c.id)) Release(child);
  Slot& s = slots_[n->id.index - 1];
  s.generation = g_nextGeneration++;
  // Kept until the next tween step: a callback may be running inside this node.
  graveyard_.push_back(std::move(s.node));
  free_.push_back(n->id.index - 1);
}

void TweenSystem::KillNode(Node* n, bool complete) {
  if (!n || n->killed) return;
  if (complete && !n->endless() && !n->complete) {
    const TweenId id = n->id;
    GotoTime(n, n->total());
    n->complete = true;
    n->playing = false;
    // Works on a copy, because a callback may add to the list while it is being walked. Release
    // then follows whatever autoKill says, unless a callback already killed the node.
    auto callbacks = n->onComplete;
    for (auto& fn : callbacks) fn();
    n = Resolve(id);
    if (!n) return;
  }
  Release(n);
}

void TweenSystem::ApplyAt(Node* n, double local, bool forward) {
  if (n->callback) {
    // A callback item fires each time a forward pass reaches it.
    if (!n->started) {
      // Set before the call, so a nested step over the same spot finds the item already fired.
      n->started = true;
      if (forward) {
        auto fn = n->callback;
        fn();
      }
    }
    return;
  }
  if (!n->sequence) {
    if (!n->started) {
      n->started = true;
      // Captured on first use, not at creation. If one item moves x to 5 and the next moves it to
      // 8, the second starts from 5, because the first has reached its end by then.
      n->start = n->get();
    }
    const double t = n->duration > 0 ? local / n->duration : 1.0;
    vec4 v;
    // Outside the open range the stored values are used directly, so the tween ends on exactly the
    // requested value.
    if (t >= 1.0) {
      v = n->end;
    } else if (t <= 0.0) {
      v = n->start;
    } else {
      v = n->start + (n->end - n->start) * Evaluate(n->ease, static_cast<float>(t));
    }
    if (n->snapping) v = Snap(v, n->components);
    n->set(v);
    return;
  }
  // Set before any child moves: AddChild then refuses new items, so the child list cannot change
  // under the loops below.
  n->started = true;
  const TweenId self = n->id;
  // Items not reached yet go back to their start, latest first, so that earlier
  // items on the same property win; then reached items move to their time in order.
  for (size_t i = n->children.size(); i-- > 0;) {
    const Node::Child c = n->children[i];
    if (c.at <= local) continue;
    Node* child = Resolve(c.id);
    if (!child || !child->started) continue;
    if (child->callback) {
      // Rearmed, so the callback can fire again when the sequence next reaches it.
      child->started = false;
      continue;
    }
    if (child->full != 0) SetFull(child, 0);
    if (!Resolve(self)) return;
  }
  for (size_t i = 0; i < n->children.size(); ++i) {
    const Node::Child c = n->children[i];
    if (c.at > local) break;
    Node* child = Resolve(c.id);
    if (!child) continue;
    // An item that is over stays at its end: one placed at 1.0 and lasting 0.5, seen from 3.0,
    // gets min(2.0, 0.5) = 0.5.
    const double childLocal = std::min(local - c.at, child->total());
    // An item already at its time is not written again, so a finished one does not overwrite a
    // later item on the same property. Callback items pass through, as `started` stops them from
    // repeating.
    if (child->started && child->full == childLocal && !child->callback) continue;
    const double before = child->full;
    const bool wasStarted = child->started;
    SetFull(child, childLocal);
    if (!Resolve(self)) return;
    // Completion is reported only when this step brought the child to its end. The `wasStarted`
    // test covers zero-length children, whose time is 0 both before and after.
    if (forward && !child->callback && childLocal >= child->total() && (before < childLocal || !wasStarted)) {
      auto callbacks = child->onComplete;
      for (auto& fn : callbacks) fn();
      if (!Resolve(self)) return;
    }
  }
}

// Odd yoyo loops run mirrored. With a duration of 2, loop 1 at position 0.5 is applied at 1.5, and
// a step forward in time counts as a backward one.
void TweenSystem::ApplyLoop(Node* n, std::int64_t loop, double pos, bool forward) {
  if (n->loopType == LoopType::Yoyo && (loop % 2) == 1) {
    ApplyAt(n, n->duration - pos, !forward);
  } else {
    ApplyAt(n, pos, forward);
  }
}

void TweenSystem::SetFull(Node* n, double full) {
  const double D = n->duration;
  // An unchanged time counts as forward, so the first step at 0 can still fire items placed at 0.
  const bool forward = full >= n->full;
  if (D <= 0) {
    ApplyAt(n, 0, forward);
    if (Node* live = Resolve(n->id)) live->full = full;
    return;
  }
  // With duration 2 and 3 loops, time 5 gives loop 2 at position 1. Time 6 would give loop 3,
  // which does not exist, so it becomes loop 2 at position 2, the end of the last loop.
  auto split = [&](double f, std::int64_t* k, double* pos) {
    *k = static_cast<std::int64_t>(std::floor(f / D));
    if (!n->endless() && *k >= n->loops) *k = n->loops - 1;
    *pos = std::clamp(f - static_cast<double>(*k) * D, 0.0, D);
  };
  std::int64_t k1;
  double p1;
  split(full, &k1, &p1);
  const TweenId id = n->id;
  // Going from 1.9 to 2.1 with duration 2 first applies loop 0 at 2, so items near its end are not
  // missed, then rearms the callbacks and applies loop 1 at 0.1. Before the first application
  // there is no loop to leave.
  if (n->started) {
    std::int64_t k0;
    double p0;
    split(n->full, &k0, &p0);
    // Crossing into another loop: finish the one being left at the edge crossed.
    if (k1 > k0) {
      ApplyLoop(n, k0, D, true);
    } else if (k1 < k0) {
      ApplyLoop(n, k0, 0, false);
    }
    if (!Resolve(id)) return;
    if (k1 != k0) RearmCallbacks(n);
  }
  ApplyLoop(n, k1, p1, forward);
  // Stored last, so setters and callbacks run during the step still see the previous time through
  // elapsed().
  if (Node* live = Resolve(id)) live->full = full;
}

// Also goes into nested sequences, whose callbacks must be able to fire again in the outer
// sequence's next loop.
void TweenSystem::RearmCallbacks(Node* n) {
  for (const Node::Child& c : n->children)
    if (Node* child = Resolve(c.id)) {
      if (child->callback) child->started = false;
      if (child->sequence) RearmCallbacks(child);
    }
}

void TweenSystem::GotoTime(Node* n, double time) { SetFull(n, time); }

void TweenSystem::Finish(Node* n) {
  const TweenId id = n->id;
  n->complete = true;
  n->playing = false;
  auto callbacks = n->onComplete;
  for (auto& fn : callbacks) fn();
  n = Resolve(id);
  // A completion callback may have restarted the tween, which clears `complete`; it is then kept
  // despite autoKill.
  if (n && n->complete && n->autoKill) Release(n);
}

void TweenSystem::Advance(Node* n, double dt) {
  const TweenId id = n->id;
  if (n->backwards) {
    const double next = std::max(0.0, n->full - dt);
    SetFull(n, next);
    // Reaching 0 backwards only stops the tween. It is not complete, runs no completion callbacks
    // and stays alive to be played again.
    if (Node* live = Resolve(id); live && next <= 0) live->playing = false;
    return;
  }
  double next = n->full + dt;
  const double total = n->total();
  // The tolerance ends a tween on the expected frame despite rounding: with a total of 1, a time
  // of 0.99999995 is done and is moved to exactly 1.
  const bool done = next >= total - kTimeEpsilon;
  if (done) next = total;
  SetFull(n, next);
  n = Resolve(id);
  if (n && done) Finish(n);
}

bool TweenSystem::TargetsAlive(const Node* n) const {
  for (const ObjectRef& r : n->targets)
    if (!r) return false;
  return true;
}

bool TweenSystem::Touches(const Node* n, Id obj) const {
  for (const ObjectRef& r : n->targets)
    if (r.id() == obj) return true;
  return false;
}

void TweenSystem::AfterTimers() {
  // Nodes released since the last step are destroyed here, before this step runs any callback.
  graveyard_.clear();
  World* w = World::Current();
  if (!w) return;
  const std::int64_t frame = w->frameCount();
  const double dt = w->deltaTime();
  // A tween in a sequence stays there and is driven by it: like a dead one, it leaves
  // the list for good, as every walk of the list passes over both.
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [this](TweenId id) {
                                const Node* n = Resolve(id);
                                return !n || n->nested;
                              }),
               order_.end());
  // Tweens made by callbacks wait for the next frame; the list is kept between frames.
  pass_.assign(order_.begin(), order_.end());
  for (TweenId id : pass_) {
    Node* n = Resolve(id);
    // Resolved again for each entry, since a callback earlier in this pass may have killed the
    // tween or put it into a sequence.
    if (!n || n->nested) continue;
    // Tested before the playing check, so a paused tween is released too once a target is gone.
    if (!TargetsAlive(n)) {
      Release(n);
      continue;
    }
    if (!n->playing || n->bornFrame == frame) continue;
    Advance(n, dt);
  }
}

void TweenSystem::OnObjectDestroyed(GameObject& obj) { KillTweensOf(&obj); }

// Releases every top-level tween that touches the object, including a whole sequence when just one
// of its items does, and counts that as one. Release does not change order_, so the walk can go
// on; AfterTimers removes the dead ids.
int TweenSystem::KillTweensOf(GameObject* obj) {
  if (!obj) return 0;
  int killed = 0;
  const Id target = obj->id();
  for (TweenId id : order_) {
    Node* n = Resolve(id);
    if (!n || n->nested || !Touches(n, target)) continue;
    Release(n);
    ++killed;
  }
  return killed;
}

// Nested tweens are skipped because releasing their sequence releases them.
void TweenSystem::KillAll() {
  for (TweenId id : order_)
    if (Node* n = Resolve(id); n && !n->nested) Release(n);
}

// Counts paused tweens as well, and a sequence as one however many items it has.
size_t TweenSystem::activeCount() const {
  size_t count = 0;
  for (TweenId id : order_)
    if (const Node* n = Resolve(id); n && !n->nested) ++count;
  return count;
}

}  // namespace engine
