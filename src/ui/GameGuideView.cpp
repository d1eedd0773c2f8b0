#include "ui/GameGuideView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "ui/BattleView.h"
#include "ui/CurrencyView.h"
#include "ui/HomeView.h"
#include "ui/PushLevelView.h"
#include "ui/UIManager.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

constexpr float kStartRadius = 90.f;
constexpr float kArrowRadius = 40.f;
constexpr float kItemRadius = 60.f;
constexpr float kFingerStepSeconds = 0.5f;
constexpr float kRingMargin = 6.f;  // layout units between the hole's rim and the ring
constexpr float kRingPulseScale = 1.15f;
constexpr float kRingPulseSeconds = 0.45f;
constexpr float kRingGapPadDegrees = 6.f;  // each side of what the gap leaves room for
constexpr engine::vec2 kFingerPath[] = {{463.f, -540.f}, {270.f, -540.f}, {61.f, -540.f}, {270.f, -540.f}};

// Moves the marker `name` from wherever it sits under `root` to be the root's direct
// child at the same place on the screen; its anchored position is then the hole centre.
engine::GameObject* LiftMarker(engine::Component* view, const char* name) {
  if (!view) return nullptr;
  engine::GameObject* root = view->gameObject();
  engine::GameObject* marker = root->FindInDescendants(name);
  if (!marker) {
    engine::Log::Warn(std::string("tutorial marker \"") + name + "\" not found under " + root->name());
    return nullptr;
  }
  if (marker->parent() != root) {
    engine::ui::SetParentKeepLayout(marker, root);
    // It draws nothing; first among the root's children it leaves the draw order alone.
    marker->SetAsFirstSibling();
  }
  return marker;
}

engine::vec2 MarkerPosition(engine::Component* view, const char* name) {
  engine::GameObject* marker = LiftMarker(view, name);
  const engine::RectTransform* rt = marker ? marker->rectTransform() : nullptr;
  return rt ? rt->anchoredPosition : engine::vec2(0.f);
}

GuideStep Hole(engine::vec2 at, float radius, std::string text, bool last = false) {
  return GuideStep{true, last, at.x, at.y, radius, std::move(text)};
}

void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

}  // namespace

GameGuideView* GameGuideView::Instance() { return ViewSlot<GameGuideView>::Get(); }

void GameGuideView::Init() {
  auto* view = InstantiateView<GameGuideView>("UI/GameGuideView", UiRootObject(), "GameGuideView");
  ViewSlot<GameGuideView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void GameGuideView::InstanceInit() {
  if (engine::ui::Material* m = img_mask ? img_mask->material() : nullptr) m->SetVector("_Center", engine::vec4(0.f));

  if (engine::GameObject* finger = img_2 ? img_2->gameObject() : nullptr) {
    seq_FingerMove.Kill();
    seq_FingerMove = engine::Sequence::Create(gameObject());
    for (const engine::vec2 to : kFingerPath)
      seq_FingerMove.Append(engine::Tween::AnchorPos(finger, to, kFingerStepSeconds, true));
    seq_FingerMove.SetLoops(-1).SetAutoKill(false);
    seq_FingerMove.Pause();
  }

  if (engine::GameObject* ring = img_Ring ? img_Ring->gameObject() : nullptr) {
    ringPulse_.Kill();
    ringPulse_ = engine::Tween::Scale(ring, kRingPulseScale, kRingPulseSeconds)
                     .SetEase(engine::Ease::InOutSine)
                     .SetLoops(-1, engine::LoopType::Yoyo)
                     .SetAutoKill(false);
  }

  const engine::vec2 start = MarkerPosition(HomeView::Instance(), "RP");
  const engine::vec2 arrow = MarkerPosition(BattleView::Instance(), "RP_SI");
  const engine::vec2 item = MarkerPosition(BattleView::Instance(), "RP_CI");
  guideStepsArray = {
      Hole(start, kStartRadius, ""),
      GuideStep{},
      GuideStep{false, false, 0.f, 0.f, 0.f, "Move the reticle to aim at the zombies"},
      Hole(arrow, kArrowRadius, "Click the arrow to switch to Grenade"),
      Hole(item, kItemRadius, "Tap on the Grenade in the corner", true),
  };
  guideStep = 0;

  // Scripts check the step and its hole against what the mask draws.
  gameObject()->world().RegisterDumpSection("guide", [ref = engine::Ref<GameGuideView>(this)] {
    nlohmann::ordered_json j;
    const GameGuideView* v = ref.get();
    if (!v) return j;
    const engine::vec2 c = v->HoleCenterPixels();
    j["shown"] = v->gameObject()->activeInHierarchy();
    j["guideStep"] = v->guideStep;
    j["steps"] = v->guideStepsArray.size();
    j["holeCenter"] = {c.x, c.y};
    j["holeRadius"] = v->HoleRadiusPixels();
    return j;
  });
}

void GameGuideView::ToShow() {
  SetShown(true);
  CoverScreens();
}

void GameGuideView::CoverScreens() {
  engine::GameObject* self = gameObject();
  engine::GameObject* root = self->parent();
  if (!root) return;
  const auto& views = root->children();
  auto place = [&](engine::Component* c) {
    const auto it = c ? std::find(views.begin(), views.end(), c->gameObject()) : views.end();
    return it == views.end() ? -1 : static_cast<int>(it - views.begin());
  };
  int highest = -1;
  for (engine::Component* c :
       {static_cast<engine::Component*>(CurrencyView::Instance()),
        static_cast<engine::Component*>(PushLevelView::Instance()),
        static_cast<engine::Component*>(HomeView::Instance()), static_cast<engine::Component*>(BattleView::Instance())})
    highest = std::max(highest, place(c));
  // Erased first, it lands just after the view that was at `highest`.
  if (place(this) < highest) self->SetSiblingIndex(highest);
}

void GameGuideView::ToHide() { SetShown(false); }

void GameGuideView::NextStep() {
  engine::Log::Info("执行新手引导 " + std::to_string(guideStep));
  if (guideStep < 0 || static_cast<size_t>(guideStep) >= guideStepsArray.size()) {
    engine::Log::Info("step超出它的数组长度");
    return;
  }
  const GuideStep& step = guideStepsArray[static_cast<size_t>(guideStep)];
  CoverScreens();
  SetActive(img_mask.get(), step.isShow);
  if (engine::ui::Text* t = txt_Guide.get()) t->SetText(step.desText);
  SetActive(img_GuideBar.get(), !step.desText.empty());
  if (engine::ui::Material* m = img_mask ? img_mask->material() : nullptr) {
    m->SetVector("_Center", engine::vec4(step.x, step.y, 0.f, 0.f));
    m->SetFloat("_Radius", step.radius);
  }
  PlaceRing(step);
  ++guideStep;
}

void GameGuideView::PlaceRing(const GuideStep& step) {
  engine::GameObject* ring = img_Ring ? img_Ring->gameObject() : nullptr;
  if (!ring) return;
  const bool on = step.isShow && step.radius > 0.f;
  ring->SetActive(on);
  if (!on) return;
  // The hole is given in layout units from the screen's centre, where the ring is anchored.
  engine::RectTransform* rt = ring->rectTransform();
  rt->SetAnchoredPosition({step.x, step.y});
  const float side = 2.f * (step.radius + kRingMargin);
  rt->SetSizeDelta({side, side});
  OpenRingForTheItemCount(step, side / 2.f * kRingPulseScale);
}

namespace {

float Wrap(float deg) {
  while (deg > 180.f) deg -= 360.f;
  while (deg <= -180.f) deg += 360.f;
  return deg;
}
float CcwDistance(float from, float to) {
  const float d = Wrap(to - from);
  return d < 0.f ? d + 360.f : d;
}

}  // namespace

// The item button's count pill sits on the button's rim, partly outside the hole: the
// ring leaves a gap where the pill is rather than cross it. The ring is a radial fill,
// whose gap starts or ends on an axis; the narrowest that spans the pill is taken.
void GameGuideView::OpenRingForTheItemCount(const GuideStep& step, float outerRadius) {
  engine::ui::Image* ring = img_Ring.get();
  ring->type = engine::ui::Image::Type::Filled;
  ring->fillMethod = engine::ui::Image::FillMethod::Radial360;
  ring->SetFillAmount(1.f);
  BattleView* hud = BattleView::Instance();
  engine::GameObject* pill = hud ? hud->gameObject()->FindInDescendants("box_ItemCount") : nullptr;
  const UIManager* ui = UIManager::Instance();
  if (!pill || !pill->activeInHierarchy() || !ui) return;
  const engine::ui::CanvasSpace space = engine::ui::SpaceOf(gameObject());
  const engine::vec2 half = engine::vec2(space.screen) * 0.5f;
  const engine::Rect r = engine::ui::ScreenRect(pill);
  const engine::vec2 centre{step.x, step.y};
  const engine::vec2 corners[] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
  // The pill's corners from the hole's centre, in layout units and degrees about the
  // direction of the pill's own centre.
  const engine::vec2 mid = (r.center() - half) / ui->scaleRatio - centre;
  const float midDeg = glm::degrees(std::atan2(mid.y, mid.x));
  float nearest = std::hypot(mid.x, mid.y), farthest = 0.f, lo = 0.f, hi = 0.f;
  for (const engine::vec2 c : corners) {
    const engine::vec2 d = (c - half) / ui->scaleRatio - centre;
    const float dist = std::hypot(d.x, d.y);
    nearest = std::min(nearest, dist);
    farthest = std::max(farthest, dist);
    const float a = Wrap(glm::degrees(std::atan2(d.y, d.x)) - midDeg);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  // Clear of the ring (inside the hole's rim, or beyond the ring at its largest pulse).
  if (farthest <= step.radius || nearest >= outerRadius) return;
  const float from = midDeg + lo - kRingGapPadDegrees, to = midDeg + hi + kRingGapPadDegrees;
  // Origins Bottom, Right, Top, Left at -90, 0, 90, 180 degrees. Clockwise from an
  // origin the gap runs counter-clockwise from it; counter-clockwise, it ends on it.
  constexpr float kOrigin[] = {-90.f, 0.f, 90.f, 180.f};
  float best = 360.f;
  for (int o = 0; o < 4; ++o) {
    const float clockwiseGap = CcwDistance(kOrigin[o], to);
    if (CcwDistance(kOrigin[o], from) <= clockwiseGap && clockwiseGap < best) {
      best = clockwiseGap;
      ring->fillOrigin = o;
      ring->fillClockwise = true;
    }
    const float counterGap = CcwDistance(from, kOrigin[o]);
    if (CcwDistance(to, kOrigin[o]) <= counterGap && counterGap < best) {
      best = counterGap;
      ring->fillOrigin = o;
      ring->fillClockwise = false;
    }
  }
  if (best < 360.f) ring->SetFillAmount(1.f - best / 360.f);
}

void GameGuideView::BeginFirstRun() {
  if (guideStep != 0) return;
  ToShow();
  NextStep();
}

void GameGuideView::PlayFingerMove() { seq_FingerMove.PlayForward(); }

void GameGuideView::StopFingerMove() { seq_FingerMove.Pause(); }

void GameGuideView::ShowFingers(bool on) {
  SetActive(img_1.get(), on);
  SetActive(img_2.get(), on);
  if (on)
    PlayFingerMove();
  else
    StopFingerMove();
}

void GameGuideView::LoadMolotovGuide() {
  ShowFingers(false);
  LoadItemGuide("Molotov");
}

void GameGuideView::LoadLandmineGuide() { LoadItemGuide("Landmine"); }

void GameGuideView::LoadItemGuide(const char* item) {
  guideStep = 0;
  const engine::vec2 arrow = MarkerPosition(BattleView::Instance(), "RP_SI");
  const engine::vec2 button = MarkerPosition(BattleView::Instance(), "RP_CI");
  guideStepsArray = {
      Hole(arrow, kArrowRadius, std::string("Click the arrow to switch to ") + item),
      Hole(button, kItemRadius, std::string("Tap on the ") + item + " in the corner", true),
  };
}

void GameGuideView::FirstHit() {
  ToShow();
  ShowFingers(false);
  NextStep();
}

bool GameGuideView::HoldsItemControls() const {
  const GuideStep* step = StepOnScreen();
  return step && !step->isShow && gameObject()->activeInHierarchy();
}

const GuideStep* GameGuideView::StepOnScreen() const {
  const int onScreen = guideStep - 1;
  if (onScreen < 0 || static_cast<size_t>(onScreen) >= guideStepsArray.size()) return nullptr;
  return &guideStepsArray[static_cast<size_t>(onScreen)];
}

engine::vec2 GameGuideView::HoleCenterPixels() const {
  const GuideStep* step = StepOnScreen();
  const engine::ui::CanvasSpace space = engine::ui::SpaceOf(gameObject());
  const UIManager* ui = UIManager::Instance();
  const float scale = ui ? ui->scaleRatio : space.scale;
  const engine::vec2 half{static_cast<float>(space.screen.x / 2), static_cast<float>(space.screen.y / 2)};
  return step ? engine::vec2(step->x, step->y) * scale + half : half;
}

float GameGuideView::HoleRadiusPixels() const {
  const GuideStep* step = StepOnScreen();
  const UIManager* ui = UIManager::Instance();
  // The mask draws its hole in layout units, so the touch filter scales the radius
  // with the screen too; taken as pixels it would shrink the hole's touch area on
  // every screen larger than the design size.
  const float scale = ui ? ui->scaleRatio : 1.f;
  return step ? step->radius * scale : 0.f;
}

bool GameGuideView::IsRaycastLocationValid(engine::vec2 screenPoint) {
  if (!StepOnScreen()) return true;
  const engine::vec2 d = screenPoint - HoleCenterPixels();
  return std::sqrt(d.x * d.x + d.y * d.y) > HoleRadiusPixels();
}

void GameGuideView::BindWidgets(Widgets& w) {
  w("img_mask", img_mask);
  w("txt_Guide", txt_Guide);
  w("img_1", img_1);
  w("img_2", img_2);
  w("img_GuideBar", img_GuideBar);
  w("img_Ring", img_Ring);
}

}  // namespace holdout
