#include "engine/scene3d/animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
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

}  // namespace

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
  time_ = 0.f;
  playing_ = true;
  Sample(*clip, 0.f);
  return true;
}

void Animation::Stop() { playing_ = false; }

const AnimationClip* Animation::Current() {
  if (currentIndex_ >= 0 && static_cast<size_t>(currentIndex_) < clips.size() &&
      clips[static_cast<size_t>(currentIndex_)].name == current_)
    return &clips[static_cast<size_t>(currentIndex_)];
  const AnimationClip* clip = FindClip(current_);
  currentIndex_ = clip ? static_cast<int>(clip - clips.data()) : -1;
  return clip;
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
      if (!b.colorOwner.get()) b.color = nullptr;
      stale = stale || (b.found && !b.object) || (b.colored && !b.color);
    }
  }
  if (stale) BindClip(clip);
  const ClipTrack* track = clip.tracks.data();
  const Bound* b = bound_.data();
  for (size_t i = 0, n = clip.tracks.size(); i < n; ++i, ++track, ++b) {
    GameObject* target = b->object;
    if (!target || track->keys.empty()) continue;
    const vec4 v = track->keys.Sample(t);
    Transform& tr = target->transform();
    switch (track->property) {
      case ClipProperty::Position: tr.localPosition = vec3(v); break;
      case ClipProperty::AnchoredPosition:
        if (RectTransform* rt = target->rectTransform()) rt->SetAnchoredPosition(vec2(v));
        break;
      case ClipProperty::Rotation: tr.localEulerAngles = vec3(v); break;
      case ClipProperty::Scale: tr.localScale = vec3(v); break;
      case ClipProperty::Color:
        if (IColorTarget* g = b->color) g->SetColor(v);
        break;
      case ClipProperty::Alpha:
        if (IColorTarget* g = b->color) {
          vec4 c = g->GetColor();
          c.w = v.x;
          g->SetColor(c);
        }
        break;
    }
  }
}

void Animation::OnEnable() {
  if (playAutomatically && !defaultClip.empty() && FindClip(defaultClip)) Play(defaultClip);
}

void Animation::LateUpdate() { Advance(gameObject()->world().deltaTime()); }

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
