#pragma once
// Clip player: named clips of keyframed tracks, each on the player's object or a
// child by path ("a/b"), for position, anchored position, rotation, scale, colour
// and alpha (colour through the target's IColorTarget). Advances on the game clock
// in LateUpdate. Targets are found by path when a clip starts and again after
// anything in the world was released; a missing child simply leaves its track idle.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/rect_transform.h"
#include "engine/scene3d/color_target.h"
#include "engine/scene3d/keyframes.h"

namespace engine {

enum class ClipProperty { Position, AnchoredPosition, Rotation, Scale, Color, Alpha };

bool ParseClipProperty(std::string_view name, ClipProperty* out);
int ClipPropertyComponents(ClipProperty p);

struct ClipTrack {
  std::string path;  // "" = the player's own object
  ClipProperty property = ClipProperty::Position;
  Keyframes keys;
};

struct BakedClip;  // a clip's shared table, made in animation.cpp

struct AnimationClip {
  std::string name;
  float length = 0.f;  // 0 = the last key's time
  bool loop = false;
  std::vector<ClipTrack> tracks;
  float duration() const;
};

class Animation final : public Component {
 public:
  std::vector<AnimationClip> clips;
  std::string defaultClip;
  bool playAutomatically = true;  // the default clip plays whenever the object becomes active
  float speed = 1.f;

  const AnimationClip* FindClip(std::string_view name) const;
  // Starts the clip from its beginning (also when it is already playing). Unknown
  // names are reported; returns whether a clip started.
  bool Play(std::string_view clip);
  bool Play() { return Play(defaultClip); }
  void Stop();  // holds the current pose
  bool isPlaying() const { return playing_; }
  bool IsPlaying(std::string_view clip) const { return playing_ && current_ == clip; }
  const std::string& currentClip() const { return current_; }
  float time() const { return time_; }

  void Advance(float dt);
  void Sample(const AnimationClip& clip, float time);

  // {"clip": "ani_Hit", "playAutomatically": true, "speed": 1, "clips": [{"name",
  //  "length", "loop", "tracks": [{"path": "txt_Num", "property": "scale" |
  //  "position" | "anchoredPosition" | "rotation" | "color" | "alpha",
  //  "keys": [[t, value], ...]}]}]}
  void Configure(const nlohmann::json& settings) override;
  void OnEnable() override;
  void LateUpdate() override;

  // Lets go of the shared tables; run at World teardown.
  static void ResetShared();

 private:
  // What each track of the clip last sampled writes to, found once per clip.
  struct Bound {
    ObjectRef target;
    Ref<Component> colorOwner;  // the component that is the target's IColorTarget
    // Resolved from the two above while the world's release count stays.
    GameObject* object = nullptr;
    IColorTarget* color = nullptr;
    vec4* colorField = nullptr;  // the colour itself, where the target lets it be written
    bool found = false;
    bool colored = false;
  };
  // One track's write, made at binding: most go straight to floats of their target,
  // the rest (a colour set through its component, a layout made after binding) take
  // the track's own way each time.
  struct Write {
    enum Kind : std::uint8_t { Float1, Float3, Float4, Anchored, ByTrack };
    Kind kind;
    int column;           // its first float in a row
    float* field;         // Float*: the floats written
    RectTransform* rect;  // Anchored
    std::uint32_t track;  // ByTrack
  };
  void BindClip(const AnimationClip& clip);
  void Step(float dt);
  void Pose(const AnimationClip& clip, float t);
  void MakeWrites(const AnimationClip& clip);
  void WriteTrack(const ClipTrack& track, const Bound& b, const float* ra, const float* rb, int column, float k);
  // The current clip, the list it is in checked on each use.
  const AnimationClip* Current() {
    if (clipsSeen_ != clips.data() || clipsEnd_ != std::to_address(clips.cend())) SeeClips();
    return clip_;
  }
  void SeeClips();

  std::string current_;
  // The clip called current_, kept when it is played and looked up again by name
  // when the list is another (its storage or length changed); a clip renamed in place
  // is not noticed.
  const AnimationClip* clipsSeen_ = nullptr;
  const AnimationClip* clipsEnd_ = nullptr;
  const AnimationClip* clip_ = nullptr;
  std::uint64_t boundReleases_ = 0;
  float time_ = 0.f;
  bool playing_ = false;
  const AnimationClip* boundClip_ = nullptr;
  // boundClip_'s tracks as they were bound
  const ClipTrack* boundTracks_ = nullptr;
  const ClipTrack* boundEnd_ = nullptr;
  std::vector<Bound> bound_;
  std::vector<Write> writes_;               // bound_'s, in track order
  std::shared_ptr<const BakedClip> baked_;  // boundClip_'s table
};

}  // namespace engine
