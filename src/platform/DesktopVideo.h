#pragma once
// The desktop host's rewarded video: a full-screen dark screen with a drifting tile
// pattern, "Video", a countdown of kLength seconds and a skip button, built from the
// template "UI/DesktopVideo" under the UI root (or as a root when there is none) and
// kept in front of every view while it plays. One per World, built on the first
// request and kept (hidden) afterwards; DesktopVideo::Current() is it, or nullptr.
//
// When the countdown ends, each request it was playing for gets its answer from
// DesktopHostAnswers (a scripted one, else the --ad-result default) as the message
// "adsCallback" to the receiver object; the skip button answers kSkipped at once. An
// answer "never" withholds the reply: that request waits for the next scripted answer.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace holdout {

class DesktopVideo final : public engine::Component {
 public:
  static constexpr const char* kTemplate = "UI/DesktopVideo";
  static constexpr double kLength = 3.0;
  static constexpr std::string_view kSkipped = "AdsSkip";

  engine::ObjectRef box_Video;
  engine::ObjectRef box_Pattern;
  engine::ObjectRef img_Play;
  engine::Ref<engine::ui::Text> txt_Countdown;
  engine::Ref<engine::ui::Slider> pb_Progress;
  engine::Ref<engine::ui::Button> btn_Skip;

  static DesktopVideo* Current();
  // The current World's video, built on first use; nullptr without a World or
  // when the template cannot be built.
  static DesktopVideo* Ensure();
  static void ResetCurrent();

  // One more request to answer to `receiver`; starts the video (or, when it is
  // already playing, answers this request with the same showing).
  void Play(std::string receiver);
  // Ends the showing: every request it plays for is answered kSkipped.
  void Skip();

  bool playing() const { return !playingFor_.empty(); }
  double remaining() const { return remaining_; }
  size_t withheld() const { return withheld_.size(); }

  void Bind(engine::Binder& b) override;
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void BuildPattern();
  void Animate();
  void Finish();
  void Hide();
  void Send(const std::string& receiver, const std::string& answer);

  std::vector<std::string> playingFor_;  // receivers of the requests being shown
  std::vector<std::string> withheld_;    // receivers still waiting for an answer
  double remaining_ = 0.0;
  double shownFor_ = 0.0;
  struct Tile {
    engine::Ref<engine::ui::Image> image;
    engine::vec2 home{0.f};
  };
  std::vector<Tile> tiles_;
};

}  // namespace holdout
