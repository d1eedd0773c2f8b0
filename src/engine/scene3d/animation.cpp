/*
 * Plays keyframed clips by blending two rows of a baked table and writing the floats to the target
 * objects. Play poses the first frame at once; after that LateUpdate runs Step, which moves the
 * time and calls Pose. Pose binds the clip when needed: BindClip finds the targets and the table,
 * and MakeWrites turns them into a flat list of writes. That list holds raw pointers, so Pose
 * compares the world's release count with the one last seen before using them. Tables are shared
 * between players whose clips have equal content.
 */
#include "engine/scene3d/animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/scene3d/color_target.h"

namespace engine {
namespace {

struct PropertyName {
  const char* name;
  ClipProperty property;
  int components;
};
// Used both to parse names and to set column widths in the baked table. A count must match the
// number of floats that Pose and WriteTrack read for that property.
constexpr PropertyName kProperties[] = {
    {"position", ClipProperty::Position, 3}, {"anchoredPosition", ClipProperty::AnchoredPosition, 2},
    {"rotation", ClipProperty::Rotation, 3}, {"scale", ClipProperty::Scale, 3},
    {"color", ClipProperty::Color, 4},       {"alpha", ClipProperty::Alpha, 1},
};

// The clip's name is left out on purpose of the comparison: equal tracks under two names can share
// one table. Track order does count, because columns are found by track index.
bool SameClip(const AnimationClip& a, const AnimationClip& b) {
  if (a.length != b.length || a.loop != b.loop || a.tracks.size() != b.tracks.size()) return false;
  for (size_t i = 0; i < a.tracks.size(); ++i)
    if (a.tracks[i].path != b.tracks[i].path || a.tracks[i].property != b.tracks[i].property ||
        !(a.tracks[i].keys == b.tracks[i].keys))
      return false;
  return true;
}

// Covers the same fields as SameClip. The hash only picks a list of candidates and SameClip
// decides, so a collision costs a comparison and not a wrong table.
std::uint64_t HashClip(const AnimationClip& c) {
  std::uint64_t h = kHashSeed;
  h = HashBytes(h, &c.length, sizeof c.length);
  h = HashBytes(h, &c.loop, sizeof c.loop);
  for (const ClipTrack& t : c.tracks) {
    h = HashBytes(h, t.path.data(), t.path.size());
    h = HashBytes(h, &t.property, sizeof t.property);
    h = HashBytes(h, t.keys.times.data(), t.keys.times.size() * sizeof(float));
    h = HashBytes(h, t.keys.values.data(), t.keys.values.size() * sizeof(vec4));
  }
  return h;
}

}  // namespace

// A clip's tracks as one table, each track's components side by side in a row.
struct BakedClip {
  AnimationClip source;  // tells apart clips whose hashes meet
  BakedTracks table;
  std::vector<int> columns;  // per track: its first float in a row (-1: no keys)
};

namespace {

// Process-wide, let go at World teardown.
std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const BakedClip>>>& SharedClips() {
  static std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const BakedClip>>> clips;
  return clips;
}

// Returns the table of an equal clip, or bakes and keeps a new one. Columns are packed in track
// order: position, a track without keys, then alpha get columns 0, -1 and 3, in a row of 4 floats.
std::shared_ptr<const BakedClip> Shared(const AnimationClip& clip) {
  auto& list = SharedClips()[HashClip(clip)];
  for (const auto& b : list)
    if (SameClip(b->source, clip)) return b;
  auto b = std::make_shared<BakedClip>();
  b->source = clip;
  std::vector<const Keyframes*> tracks;
  std::vector<int> widths;
  int at = 0;
  for (const ClipTrack& t : clip.tracks) {
    if (t.keys.empty()) {
      b->columns.push_back(-1);
      continue;
    }
    b->columns.push_back(at);
    tracks.push_back(&t.keys);
    widths.push_back(ClipPropertyComponents(t.property));
    at += widths.back();
  }
  b->table = BakedTracks::Bake(tracks.data(), widths.data(), tracks.size(), clip.duration());
  list.push_back(b);
  return b;
}

}  // namespace

// Drops only the map's own references; a player that still holds a table keeps it alive.
void Animation::ResetShared() { SharedClips().clear(); }

bool ParseClipProperty(std::string_view name, ClipProperty* out) {
  for (const auto& p : kProperties)
    if (name == p.name) {
      *out = p.property;
      return true;
    }
  return false;
}

int ClipPropertyComponents(ClipProperty property) {
  for (const auto& p : kProperties)
    if (p.property == property) return p.components;
  return 1;
}

float AnimationClip::duration() const {
  // A positive length wins even when keys lie beyond it. With length 0 and tracks ending at 0.5
  // and 1.2 the result is 1.2; without keys it is 0.
  if (length > 0.f) return length;
  float end = 0.f;
  for (const ClipTrack& t : tracks) end = std::max(end, t.keys.endTime());
  return end;
}

const AnimationClip* Animation::FindClip(std::string_view name) const {
  for (const AnimationClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

bool Animation::Play(std::string_view name) {
  const AnimationClip* clip = FindClip(name);
  if (!clip) {
    Log::Warn("Animation on \"" + gameObject()->path() + "\" has no clip \"" + std::string(name) + "\"");
    return false;
  }
  // The name is kept beside the pointer so that the clip can be found again after the list
  // changes.
  current_ = clip->name;
  clip_ = clip;
  time_ = 0.f;
  // LateUpdate turns the frame calls off once nothing plays, so a start from rest has to turn them
  // on again.
  if (!playing_) gameObject()->world().SetFrameCallsAwake(*this, true);
  playing_ = true;
  Sample(*clip, 0.f);
  return true;
}

// The time is kept, and the next LateUpdate puts the frame calls to sleep.
void Animation::Stop() { playing_ = false; }

void Animation::SeeClips() {
  clipsSeen_ = clips.data();
  // to_address gives the end pointer without dereferencing, so an empty list is fine too. Start
  // and end together reveal a move of the storage or a change of length.
  clipsEnd_ = std::to_address(clips.cend());
  // This is null when the new list has no clip of that name; Step then stops playing.
  clip_ = FindClip(current_);
}

void Animation::BindClip(const AnimationClip& clip) {
  boundClip_ = &clip;
  boundTracks_ = clip.tracks.data();
  boundEnd_ = std::to_address(clip.tracks.cend());
  // Binding again to find a replaced child usually meets the same content, and the table in hand
  // is then kept without hashing the clip.
  if (!baked_ || !SameClip(baked_->source, clip)) baked_ = Shared(clip);
  boundReleases_ = gameObject()->world().releaseCount();
  // One entry per track, including those without a target, because writes refer to entries by
  // track index.
  bound_.assign(clip.tracks.size(), {});
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const ClipTrack& track = clip.tracks[i];
    GameObject* target = track.path.empty() ? gameObject() : gameObject()->FindChild(track.path);
    // A missing child leaves found false, so it does not make the binding stale in Pose. It is
    // looked for again only when something else causes a new binding.
    if (!target) continue;
    Bound& b = bound_[i];
    b.target = target;
    b.object = target;
    b.found = true;
    // The first component that is a colour target is taken. The owner reference is kept next to
    // the raw interface pointer because it is what shows later that the component has gone.
    for (const auto& c : target->components())
      if (auto* g = dynamic_cast<IColorTarget*>(c.get())) {
        b.colorOwner = c.get();
        b.color = g;
        b.colorField = g->ColorStorage();
        b.colored = true;
        break;
      }
  }
  MakeWrites(clip);
}

void Animation::MakeWrites(const AnimationClip& clip) {
  writes_.clear();
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const Bound& b = bound_[i];
    const int c = baked_->columns[i];
    if (!b.object || c < 0) continue;
    Transform& tr = b.object->transform();
    // Each write starts as ByTrack and becomes a direct one only if the pointer it needs exists
    // now.
    Write w{Write::ByTrack, c, nullptr, nullptr, static_cast<std::uint32_t>(i)};
    switch (clip.tracks[i].property) {
      case ClipProperty::Position: w.kind = Write::Float3, w.field = &tr.localPosition.x; break;
      case ClipProperty::Rotation: w.kind = Write::Float3, w.field = &tr.localEulerAngles.x; break;
      case ClipProperty::Scale: w.kind = Write::Float3, w.field = &tr.localScale.x; break;
      case ClipProperty::AnchoredPosition:
        // A layout can be given to the object later: then the track looks for it each time.
        if ((w.rect = b.object->rectTransform())) w.kind = Write::Anchored;
        break;
      case ClipProperty::Color:
        if (b.colorField) w.kind = Write::Float4, w.field = &b.colorField->x;
        break;
      case ClipProperty::Alpha:
        // Points at the w of the colour, so an alpha track leaves the other three components
        // alone.
        if (b.colorField) w.kind = Write::Float1, w.field = &b.colorField->w;
        break;
    }
    // A colour target without storage of its own, or none at all: as the track says.
    if (w.kind == Write::ByTrack && clip.tracks[i].property != ClipProperty::AnchoredPosition && !b.color) continue;
    writes_.push_back(w);
  }
}

void Animation::WriteTrack(const ClipTrack& track, const Bound& b, const float* ra, const float* rb, int c, float k) {
  // Blends component i of the track between the two rows: 2 and 6 with k = 0.25 give 3.
  auto at = [&](int i) { return ra[c + i] + (rb[c + i] - ra[c + i]) * k; };
  switch (track.property) {
    case ClipProperty::AnchoredPosition:
      if (RectTransform* rt = b.object->rectTransform()) rt->SetAnchoredPosition(vec2(at(0), at(1)));
      break;
    case ClipProperty::Color:
      if (IColorTarget* g = b.color) g->SetColor(vec4(at(0), at(1), at(2), at(3)));
      break;
    case ClipProperty::Alpha:
      if (IColorTarget* g = b.color) {
        // SetColor takes a whole colour, so the current one is read first and only its alpha
        // replaced.
        vec4 col = g->GetColor();
        col.w = at(0);
        g->SetColor(col);
      }
      break;
    default: break;  // written as floats
  }
}

// Sample's work, in line in the per-frame step.
[[gnu::always_inline]] inline void Animation::Pose(const AnimationClip& clip, float t) {
  // Bound again for another clip, or when a target went (a child replaced); the
  // kept pointers are looked at again only after something was released.
  bool stale =
      boundClip_ != &clip || boundTracks_ != clip.tracks.data() || boundEnd_ != std::to_address(clip.tracks.cend());
  // The pointer tests above notice another clip or another track list, not keys edited in place:
  // those keep the old table until the next binding.
  const std::uint64_t released = gameObject()->world().releaseCount();
  if (!stale && released != boundReleases_) {
    boundReleases_ = released;
    for (Bound& b : bound_) {
      // Something in the world was released, perhaps not a target of this player, so each raw
      // pointer is fetched again from its reference. Only a target or colour component that was
      // once found and is now gone forces a full binding.
      b.object = b.target.get();
      if (!b.colorOwner.get()) b.color = nullptr, b.colorField = nullptr;
      stale = stale || (b.found && !b.object) || (b.colored && !b.color);
    }
    // No target went, but the writes hold raw pointers taken from these entries and must be made
    // again from the refreshed ones.
    if (!stale) MakeWrites(clip);
  }
  if (stale) BindClip(clip);
  const float *ra, *rb;
  const float k = baked_->table.Rows(t, &ra, &rb);
  // Without a row there is nothing to write, and the targets keep their values.
  if (!ra) return;
  // Each track lerps just its own floats of the two rows.
  for (const Write& w : writes_) {
    const float* a = ra + w.column;
    const float* b = rb + w.column;
    float* f = w.field;
    switch (w.kind) {
      // Writes the fourth float, then falls through to share the first three with Float3.
      case Write::Float4: f[3] = a[3] + (b[3] - a[3]) * k; [[fallthrough]];
      case Write::Float3:
        f[0] = a[0] + (b[0] - a[0]) * k;
        f[1] = a[1] + (b[1] - a[1]) * k;
        f[2] = a[2] + (b[2] - a[2]) * k;
        break;
      case Write::Float1: f[0] = a[0] + (b[0] - a[0]) * k; break;
      case Write::Anchored:
        w.rect->SetAnchoredPosition(vec2(a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k));
        break;
      case Write::ByTrack: WriteTrack(clip.tracks[w.track], bound_[w.track], ra, rb, w.column, k); break;
    }
  }
}

// Sampling a different clip from the one playing binds the player to it, and the next Step has to
// bind back.
void Animation::Sample(const AnimationClip& clip, float t) { Pose(clip, t); }

[[gnu::always_inline]] inline void Animation::Step(float dt) {
  if (!playing_) return;
  const AnimationClip* clip = Current();
  if (!clip) {
    playing_ = false;
    return;
  }
  // A negative speed or dt holds the time where it is; clips do not run backwards.
  time_ += std::max(0.f, dt * speed);
  const float d = clip->duration();
  float t = time_;
  if (clip->loop && d > 0.f) {
    // Only the sampled time wraps: at 5.5 in a clip of length 2 the pose is that of 1.5, while
    // time_ goes on growing.
    t = std::fmod(time_, d);
  } else if (time_ >= d) {
    // Clamping makes the clip end exactly on its last pose, which is still written below although
    // playing_ is already false. A clip of zero duration also ends here on its first step, even if
    // it loops.
    t = d;
    playing_ = false;
  }
  Pose(*clip, t);
}

void Animation::Advance(float dt) { Step(dt); }

void Animation::OnEnable() {
  // Looking for the clip first avoids the warning that Play would log for an unknown default.
  if (playAutomatically && !defaultClip.empty() && FindClip(defaultClip)) Play(defaultClip);
}

void Animation::LateUpdate() {
  Step(gameObject()->world().deltaTime());
  // Nothing to do until the next Play, which wakes it.
  if (!playing_) gameObject()->world().SetFrameCallsAwake(*this, false);
}

void Animation::Configure(const nlohmann::json& s) {
  // The current values are passed as defaults, so a key that is absent leaves its field unchanged.
  // Without "clips" the existing list stays as well.
  defaultClip = json::String(s, "clip", defaultClip);
  playAutomatically = json::Bool(s, "playAutomatically", playAutomatically);
  speed = json::Float(s, "speed", speed);
  auto it = s.find("clips");
  if (it == s.end()) return;
  if (!it->is_array()) {
    Log::Warn("Animation: \"clips\" is not a list");
    return;
  }
  clips.clear();
  for (const auto& jc : *it) {
    AnimationClip clip;
    clip.name = json::String(jc, "name");
    // An entry that is not an object also ends here, since String returns its empty default for
    // it.
    if (clip.name.empty()) {
      Log::Warn("Animation: a clip without a name is skipped");
      continue;
    }
    // A negative length becomes 0, which means the end of the last key.
    clip.length = std::max(0.f, json::Float(jc, "length", 0.f));
    clip.loop = json::Bool(jc, "loop", false);
    if (auto jt = jc.find("tracks"); jt != jc.end() && jt->is_array()) {
      for (const auto& track : *jt) {
        ClipTrack ct;
        ct.path = json::String(track, "path");
        const std::string prop = json::String(track, "property", "position");
        if (!ParseClipProperty(prop, &ct.property)) {
          Log::Warn("Animation clip \"" + clip.name + "\": unknown property \"" + prop + "\"; track skipped");
          continue;
        }
        // A track without keys is still added; it gets column -1 when baked and writes nothing.
        if (auto keys = track.find("keys"); keys != track.end())
          ct.keys =
              Keyframes::Parse(*keys, ClipPropertyComponents(ct.property), clip.name + "/" + ct.path + "/" + prop);
        clip.tracks.push_back(std::move(ct));
      }
    }
    clips.push_back(std::move(clip));
  }
}

}  // namespace engine
