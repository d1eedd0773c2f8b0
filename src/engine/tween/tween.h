#pragma once
// Tweens and sequences on the game clock, advanced in the World's AfterTimers
// step. The TweenSystem (added to the World on first use) owns every tween;
// callers hold Tween / Sequence handles, which are weak (index + generation) and
// turn inert once the tween is killed or completes with auto-kill. A tween on an
// object is killed when the object is destroyed. Callbacks run inside the frame's
// tween step: they may create, control or kill tweens, including their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"

namespace engine {

class GameObject;
class TweenSystem;

enum class LoopType { Restart, Yoyo };

struct TweenId {
  std::uint32_t index = 0;  // slot + 1; 0 = none
  std::uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

// Handle to a tween or a sequence. Setters chain; every call on a dead handle is
// ignored. A new tween plays at once, starting from its target's value when it
// first moves; it begins advancing on the frame after the one that created it.
class Tween {
 public:
  Tween() = default;
  explicit Tween(TweenId id) : id_(id) {}

  // --- factories; the end value is reached exactly when the tween completes ---
  static Tween Scale(GameObject* obj, vec3 to, float duration);
  static Tween Scale(GameObject* obj, float to, float duration) { return Scale(obj, vec3(to), duration); }
  static Tween LocalMove(GameObject* obj, vec3 to, float duration, bool snapping = false);
  // Local Euler angles, each angle straight from its start to `to` with no
  // wrapping, so 0 -> 5290 turns fourteen and a bit times.
  static Tween LocalRotate(GameObject* obj, vec3 toEuler, float duration);
  // The RectTransform's anchored position; an object without one gets no tween.
  static Tween AnchorPos(GameObject* obj, vec2 to, float duration, bool snapping = false);
  // Colour (and alpha) of the object's IColorTarget graphic.
  static Tween Color(GameObject* obj, vec4 to, float duration);
  static Tween Fade(GameObject* obj, float alpha, float duration);
  // A plain value through a getter and setter; `owner`, if given, kills the tween
  // when destroyed (do that whenever the setter touches an object).
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                  GameObject* owner = nullptr);

  bool valid() const;  // alive: not killed
  TweenId id() const { return id_; }

  Tween& SetEase(Ease ease);
  Tween& SetSnapping(bool snap);
  // count -1 = endless; 0 is taken as 1.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // Auto-kill (the default) removes the tween when it completes playing forward.
  Tween& SetAutoKill(bool autoKill);
  Tween& OnComplete(std::function<void()> fn);

  void Play();  // resume in the current direction
  void Pause();
  void TogglePause();
  void PlayForward();
  void PlayBackward();  // runs back to the start and pauses there
  // To the start: targets take their start values; paused; direction forward.
  void Rewind();
  void Restart();  // Rewind, then play forward
  // Jump to the end (callbacks run, auto-kill applies).
  void Complete();
  // Remove it; with complete = true it first jumps to the end and runs callbacks.
  void Kill(bool complete = false);
  // To a time from the start (loops included), then play or pause.
  void Goto(float time, bool andPlay = false);

  bool isPlaying() const;
  bool isComplete() const;
  bool isBackwards() const;
  float duration(bool includeLoops = false) const;  // endless loops: one loop
  float elapsed(bool includeLoops = true) const;
  int completedLoops() const;

 protected:
  TweenId id_;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  // A new, empty sequence; it plays at once like a tween (Pause it to hold it).
  static Sequence Create(GameObject* owner = nullptr);

  // The tween becomes part of the sequence; control it through the sequence.
  Sequence& Append(Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  // Runs alongside the item appended last.
  Sequence& Join(Tween t);
  Sequence& Insert(float at, Tween t);

  Sequence& SetLoops(int count, LoopType type = LoopType::Restart) {
    Tween::SetLoops(count, type);
    return *this;
  }
  Sequence& SetAutoKill(bool autoKill) {
    Tween::SetAutoKill(autoKill);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }

 private:
  explicit Sequence(TweenId id) : Tween(id) {}
};

class TweenSystem : public WorldSystem {
 public:
  struct Node;

  TweenSystem();
  ~TweenSystem() override;
  static TweenSystem& Get();
  static TweenSystem& Get(World& world);

  void AfterTimers() override;
  void OnObjectDestroyed(GameObject& obj) override;

  size_t activeCount() const;  // live top-level tweens and sequences
  void KillAll();
  // Kills every tween and sequence on this object's tweens (targets and owners).
  int KillTweensOf(GameObject* obj);

  // Used by the handles.
  Node* Resolve(TweenId id) const;
  TweenId Create(std::unique_ptr<Node> node);
  void KillNode(Node* n, bool complete);
  void GotoTime(Node* n, double time);
  void Advance(Node* n, double dt);
  void Finish(Node* n);

 private:
  struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<Node> node;
  };
  void Release(Node* n);
  void ApplyAt(Node* n, double localTime, bool forward);
  void ApplyLoop(Node* n, std::int64_t loop, double pos, bool forward);
  void SetFull(Node* n, double full);
  void RearmCallbacks(Node* n);
  bool TargetsAlive(const Node* n) const;
  bool Touches(const Node* n, Id obj) const;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<TweenId> order_;  // top-level, creation order (a joined one leaves at the next step)
  std::vector<TweenId> pass_;   // the ones the running frame step walks
  std::vector<std::unique_ptr<Node>> graveyard_;
};

}  // namespace engine
