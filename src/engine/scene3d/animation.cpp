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
constexpr PropertyName kProperties[] = {
    {"position", ClipProperty::Position, 3}, {"anchoredPosition", ClipProperty::AnchoredPosition, 2},
    {"rotation", ClipProperty::Rotation, 3}, {"scale", ClipProperty::Scale, 3},
    {"color", ClipProperty::Color, 4},       {"alpha", ClipProperty::Alpha, 1},
};

bool SameClip(const AnimationClip& a, const AnimationClip& b) {
  if (a.length != b.length || a.loop != b.loop || a.tracks.size() != b.tracks.size()) return false;
  for (size_t i = 0; i < a.tracks.size(); ++i)
    if (a.tracks[i].path != b.tracks[i].path || a.tracks[i].property != b.tracks[i].property ||
        !(a.tracks[i].keys == b.tracks[i].keys))
      return false;
  return true;
}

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
  current_ = clip->name;
  currentIndex_ = static_cast<int>(clip - clips.data());
  time_ = 0.f;
  if (!playing_) gameObject()->world().SetFrameCallsAwake(*this, true);
  playing_ = true;
  Sample(*clip, 0.f);
  return true;
}

void Animation::Stop() { playing_ = false; }

const AnimationClip* Animation::Current() {
  if (clipsSeen_ != clips.data() || clipsCount_ != clips.size()) {
    clipsSeen_ = clips.data();
    clipsCount_ = clips.size();
    const AnimationClip* clip = FindClip(current_);
    currentIndex_ = clip ? static_cast<int>(clip - clips.data()) : -1;
  }
  return currentIndex_ >= 0 && static_cast<size_t>(currentIndex_) < clips.size()
             ? &clips[static_cast<size_t>(currentIndex_)]
             : nullptr;
}

void Animation::Advance(float dt) {
  if (!playing_) return;
  const AnimationClip* clip = Current();
  if (!clip) {
    playing_ = false;
    return;
  }
  time_ += std::max(0.f, dt * speed);
  const float d = clip->duration();
  float t = time_;
  if (clip->loop && d > 0.f) {
    t = std::fmod(time_, d);
  } else if (time_ >= d) {
    t = d;
    playing_ = false;
  }
  Sample(*clip, t);
}

void Animation::BindClip(const AnimationClip& clip) {
  boundClip_ = &clip;
  if (!baked_ || !SameClip(baked_->source, clip)) baked_ = Shared(clip);
  boundReleases_ = gameObject()->world().releaseCount();
  bound_.assign(clip.tracks.size(), {});
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const ClipTrack& track = clip.tracks[i];
    GameObject* target = track.path.empty() ? gameObject() : gameObject()->FindChild(track.path);
    if (!target) continue;
    Bound& b = bound_[i];
    b.target = target;
    b.object = target;
    b.found = true;
    for (const auto& c : target->components())
      if (auto* g = dynamic_cast<IColorTarget*>(c.get())) {
        b.colorOwner = c.get();
        b.color = g;
        b.colorField = g->ColorStorage();
        b.colored = true;
        break;
      }
  }
}

void Animation::Sample(const AnimationClip& clip, float t) {
  // Bound again for another clip, or when a target went (a child replaced); the
  // kept pointers are looked at again only after something was released.
  bool stale = boundClip_ != &clip || bound_.size() != clip.tracks.size();
  const std::uint64_t released = gameObject()->world().releaseCount();
  if (!stale && released != boundReleases_) {
    boundReleases_ = released;
    for (Bound& b : bound_) {
      b.object = b.target.get();
      if (!b.colorOwner.get()) b.color = nullptr, b.colorField = nullptr;
      stale = stale || (b.found && !b.object) || (b.colored && !b.color);
    }
  }
  if (stale) BindClip(clip);
  const float *ra, *rb;
  const float k = baked_->table.Rows(t, &ra, &rb);
  if (!ra) return;
  // Each track lerps just its own floats of the two rows.
  auto at = [&](int column, int i) { return ra[column + i] + (rb[column + i] - ra[column + i]) * k; };
  const ClipTrack* track = clip.tracks.data();
  const Bound* b = bound_.data();
  const int* column = baked_->columns.data();
  for (size_t i = 0, n = clip.tracks.size(); i < n; ++i, ++track, ++b, ++column) {
    GameObject* target = b->object;
    const int c = *column;
    if (!target || c < 0) continue;
    Transform& tr = target->transform();
    switch (track->property) {
      case ClipProperty::Position: tr.localPosition = vec3(at(c, 0), at(c, 1), at(c, 2)); break;
      case ClipProperty::AnchoredPosition:
        if (RectTransform* rt = target->rectTransform()) rt->SetAnchoredPosition(vec2(at(c, 0), at(c, 1)));
        break;
      case ClipProperty::Rotation: tr.localEulerAngles = vec3(at(c, 0), at(c, 1), at(c, 2)); break;
      case ClipProperty::Scale: tr.localScale = vec3(at(c, 0), at(c, 1), at(c, 2)); break;
      case ClipProperty::Color:
        if (vec4* field = b->colorField)
          *field = vec4(at(c, 0), at(c, 1), at(c, 2), at(c, 3));
        else if (IColorTarget* g = b->color)
          g->SetColor(vec4(at(c, 0), at(c, 1), at(c, 2), at(c, 3)));
        break;
      case ClipProperty::Alpha:
        if (vec4* field = b->colorField) {
          field->w = at(c, 0);
        } else if (IColorTarget* g = b->color) {
          vec4 col = g->GetColor();
          col.w = at(c, 0);
          g->SetColor(col);
        }
        break;
    }
  }
}

void Animation::OnEnable() {
  if (playAutomatically && !defaultClip.empty() && FindClip(defaultClip)) Play(defaultClip);
}

void Animation::LateUpdate() {
  Advance(gameObject()->world().deltaTime());
  // Nothing to do until the next Play, which wakes it.
  if (!playing_) gameObject()->world().SetFrameCallsAwake(*this, false);
}

void Animation::Configure(const nlohmann::json& s) {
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
    if (clip.name.empty()) {
      Log::Warn("Animation: a clip without a name is skipped");
      continue;
    }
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
