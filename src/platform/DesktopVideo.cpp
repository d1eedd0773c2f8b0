/*
 * Plays a simulated video and answers the requests behind it. Play collects receivers in
 * playingFor_, Update counts the time down, and Finish or Skip empties the list and sends each
 * answer as a message. A request whose answer is "never" moves to withheld_, where Update gives it
 * the next scripted answer even when no video is playing.
 */
#include "platform/DesktopVideo.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/binder.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/instantiate.h"
#include "engine/time/timers.h"
#include "engine/ui/canvas.h"
#include "platform/DesktopHostAnswers.h"

namespace holdout {
namespace {

engine::Ref<DesktopVideo>& Slot() {
  static engine::Ref<DesktopVideo> slot;
  return slot;
}

// The pattern: a grid of tiles wider and taller than any screen the canvas lays out
// (a 4:3 tablet shows 852 x 1136 units), drifting by one pitch and wrapping.
constexpr int kCols = 12;
constexpr int kRows = 16;
// The 12 by 16 grid spans 1152 by 1536 units. Its outer tiles reach 567 units to the left of
// centre, still 471 after a full pitch of drift, beyond the 426 of the widest screen.
constexpr float kPitch = 96.f;
constexpr float kTileSize = 78.f;
constexpr float kDriftPerSecond = 32.f;

const engine::vec4 kTileDark{0.227f, 0.255f, 0.286f, 1.f};    // #3A4149
const engine::vec4 kTileAccent{0.945f, 0.671f, 0.235f, 1.f};  // #F1AB3C

}  // namespace

DesktopVideo* DesktopVideo::Current() { return Slot().get(); }
void DesktopVideo::ResetCurrent() { Slot() = {}; }

// Reuses the current video or builds one under the main canvas. Null means there is no World or
// the template failed; a failed object is destroyed at once and never enters the slot.
DesktopVideo* DesktopVideo::Ensure() {
  if (DesktopVideo* v = Current()) return v;
  if (!engine::World::Current()) return nullptr;
  engine::ui::Canvas* canvas = engine::ui::Canvas::Main();
  engine::GameObject* obj = engine::Instantiate(kTemplate, canvas ? canvas->gameObject() : nullptr);
  DesktopVideo* video = obj ? obj->GetComponent<DesktopVideo>() : nullptr;
  if (!video) {
    engine::Log::Error(std::string("desktop host: the video template ") + kTemplate + " could not be built");
    if (obj) engine::World::Current()->DestroyImmediate(obj);
    return nullptr;
  }
  Slot() = engine::Ref<DesktopVideo>(video);
  return video;
}

void DesktopVideo::Bind(engine::Binder& b) {
  b.Object("box_Video", box_Video);
  b.Object("box_Pattern", box_Pattern);
  b.Object("img_Play", img_Play);
  b.Field("txt_Countdown", txt_Countdown);
  b.Field("pb_Progress", pb_Progress);
  b.Field("btn_Skip", btn_Skip);
}

// Builds the tiles once, then starts hidden until the first Play.
void DesktopVideo::Awake() {
  BuildPattern();
  if (auto* skip = btn_Skip.get()) skip->onClick.AddListener([this] { Skip(); });
  Hide();
}

void DesktopVideo::BuildPattern() {
  engine::GameObject* parent = box_Pattern.get();
  if (!parent) return;
  engine::World& world = gameObject()->world();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      engine::GameObject* tile = world.CreateObject("tile", parent);
      engine::RectTransform& rect = tile->AddRectTransform();
      // Centres the grid on its parent: columns run from -528 to 528 and rows from -720 to 720.
      const engine::vec2 home{(c - (kCols - 1) * 0.5f) * kPitch, (r - (kRows - 1) * 0.5f) * kPitch};
      rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
      rect.SetSizeDelta({kTileSize, kTileSize});
      rect.SetAnchoredPosition(home);
      auto* image = tile->AddComponent<engine::ui::Image>();
      image->SetSprite("UI_Image/Common/white");
      // The tiles are decoration and must not take the taps meant for the controls.
      image->raycastTarget = false;
      tiles_.push_back({engine::Ref<engine::ui::Image>(image), home});
    }
  }
}

void DesktopVideo::Play(std::string receiver) {
  playingFor_.push_back(std::move(receiver));
  // A request made during playback joins the running video without restarting it; Finish or Skip
  // answers it along with the others.
  if (playingFor_.size() > 1) return;
  remaining_ = kLength;
  shownFor_ = 0.0;
  if (auto* box = box_Video.get()) box->SetActive(true);
  gameObject()->SetAsLastSibling();
  Animate();
}

void DesktopVideo::Skip() {
  if (!playing()) return;
  std::vector<std::string> requests;
  // Emptied before anything is sent, so a callback that calls Play cannot change the list being
  // walked.
  requests.swap(playingFor_);
  // Skipping sends kSkipped to every waiting request and leaves the scripted answers queued for
  // later ones.
  for (const std::string& receiver : requests) Send(receiver, std::string(kSkipped));
  Hide();
}

void DesktopVideo::Update() {
  // A withheld request takes the next scripted answer, oldest request first; a
  // scripted "never" is used up and leaves it waiting.
  auto& answers = DesktopHostAnswers::Instance();
  // With requests A and B withheld and "never", "AdsSucc" queued, the "never" is dropped, A gets
  // "AdsSucc" and B goes on waiting.
  while (!withheld_.empty() && answers.hasQueued()) {
    const std::string answer = *answers.TakeQueued();
    if (DesktopHostAnswers::IsNever(answer)) continue;
    Send(withheld_.front(), answer);
    withheld_.erase(withheld_.begin());
  }
  if (!playing()) return;
  const double dt = gameObject()->world().deltaTime();
  remaining_ = std::max(0.0, remaining_ - dt);
  shownFor_ += dt;
  if (remaining_ <= 0.0) {
    Finish();
    return;
  }
  Animate();
}

void DesktopVideo::LateUpdate() {
  // Views that come to the front while it plays (the loading overlay right after
  // the request) go behind it again before the frame is drawn.
  if (playing()) gameObject()->SetAsLastSibling();
}

void DesktopVideo::Animate() {
  const float t = static_cast<float>(shownFor_);
  // Rounded up, so 2.4 seconds left shows 3 and 0 is not reached early; the epsilon keeps a
  // rounding error just above 3 from showing 4.
  if (auto* text = txt_Countdown.get())
    text->SetText(std::to_string(static_cast<int>(std::ceil(remaining_ - engine::kTimeEpsilon))));
  if (auto* bar = pb_Progress.get()) bar->SetValue(static_cast<float>(1.0 - remaining_ / kLength));
  if (engine::GameObject* pattern = box_Pattern.get()) {
    // The wrap does not show: a full pitch right and down puts each tile on a neighbour's place
    // with the same x + y, which is what sets its phase in the wave below.
    const float drift = std::fmod(t * kDriftPerSecond, kPitch);
    pattern->rectTransform()->SetAnchoredPosition({drift, -drift});
  }
  for (const Tile& tile : tiles_) {
    engine::ui::Image* image = tile.image.get();
    if (!image) continue;
    // A bright band sweeps across the grid, diagonally, once every two seconds or so.
    const float wave = 0.5f + 0.5f * std::sin(t * 3.1f - (tile.home.x + tile.home.y) * 0.0065f);
    // Cubing narrows the band: a wave of 0.5 gives a glow of only 0.125. The colour uses the glow
    // squared, so it turns later than the opacity, which runs from 0.08 to 0.38.
    const float glow = wave * wave * wave;
    engine::vec4 c = kTileDark + (kTileAccent - kTileDark) * (glow * glow);
    c.w = 0.08f + 0.30f * glow;
    image->color = c;
  }
  if (engine::GameObject* play = img_Play.get()) {
    const float s = 1.f + 0.05f * std::sin(t * 5.f);
    play->transform().localScale = {s, s, 1.f};
  }
}

// Each request draws its own answer in order of arrival, so one video can end in different answers
// for different receivers.
void DesktopVideo::Finish() {
  std::vector<std::string> requests;
  requests.swap(playingFor_);
  auto& answers = DesktopHostAnswers::Instance();
  for (std::string& receiver : requests) {
    const std::string answer = answers.TakeForRequest();
    if (DesktopHostAnswers::IsNever(answer))
      withheld_.push_back(std::move(receiver));
    else
      Send(receiver, answer);
  }
  Hide();
}

// Switches off box_Video, not this component's own object, so that Update can go on serving
// withheld requests. It leaves playingFor_ alone; Skip and Finish empty it beforehand.
void DesktopVideo::Hide() {
  remaining_ = 0.0;
  if (auto* box = box_Video.get()) box->SetActive(false);
}

// The receiver is looked up by object name at the moment of the answer, not when the request was
// made.
void DesktopVideo::Send(const std::string& receiver, const std::string& answer) {
  gameObject()->world().SendMessage(receiver, "adsCallback", answer);
}

}  // namespace holdout
