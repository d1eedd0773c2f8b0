#include "ui/HPHUDRender.h"

#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/timers.h"
#include "engine/ui/canvas.h"
#include "ui/BattleView.h"
#include "ui/ViewPattern.h"

namespace holdout {

// Hides the numbers whose time is up, on the container: every number lives the same
// 3 s, so a look at the oldest a frame does what a timer per number would.
class DamageNumberShelf final : public engine::Component {
 public:
  void Update() override {
    const double now = gameObject()->world().time();
    auto& showing = HPHUDRender::showing_;
    while (!showing.empty() && showing.front().due <= now + engine::kTimeEpsilon) {
      const HPHUDRender::Showing s = showing.front();
      showing.pop_front();
      if (HPHUDRender* n = s.number.get(); n && n->use_ == s.use) n->Recover();
    }
  }
};

engine::GameObject* HPHUDRender::Container() {
  if (engine::GameObject* box = container_.get()) return box;
  BattleView* hud = BattleView::Instance();
  engine::GameObject* parent = hud ? hud->gameObject() : UiRootObject();
  engine::GameObject* box = parent->world().CreateObject("DamageNumbers", parent);
  engine::RectTransform& rt = box->AddRectTransform();
  rt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
  rt.SetSizeDelta({0.f, 0.f});
  box->AddComponent<DamageNumberShelf>();
  container_ = box;
  return box;
}

HPHUDRender* HPHUDRender::Get() {
  engine::GameObject* box = Container();
  while (!idle_.empty()) {
    HPHUDRender* n = idle_.front().get();
    idle_.pop_front();
    if (!n || n->gameObject()->parent() != box) continue;
    // Drawn over the numbers still showing, as a new one would be.
    n->gameObject()->SetAsLastSibling();
    n->gameObject()->SetActive(true);
    return n;
  }
  return InstantiateView<HPHUDRender>("UI/Render/HPHUDRender", box, "HPHUDRender");
}

void HPHUDRender::ResetPool() {
  showing_.clear();
  idle_.clear();
  container_ = {};
}

void HPHUDRender::Init(float dmg, bool isHeadShot) {
  if (engine::ui::Text* t = txt_Num.get()) {
    t->SetText(std::to_string(static_cast<long long>(std::ceil(dmg))));
    t->SetColor(isHeadShot ? engine::vec4{1.f, 0.f, 0.f, 1.f} : engine::vec4{1.f, 1.f, 1.f, 1.f});
  }
  if (engine::Animation* a = goAnimation.get()) a->Play("ani_Hit");
  showing_.push_back({engine::Ref<HPHUDRender>(this), gameObject()->world().time() + kLifeSeconds, ++use_});
}

void HPHUDRender::Recover() {
  gameObject()->SetActive(false);
  idle_.push_back(engine::Ref<HPHUDRender>(this));
}

void HPHUDRender::OnEnable() {
  // A lent number starts from the clip's first pose, never its faded last one.
  if (engine::Animation* a = goAnimation.get())
    if (const engine::AnimationClip* clip = a->FindClip("ani_Hit")) a->Sample(*clip, 0.f);
}

void HPHUDRender::PlaceAtScreenPoint(engine::vec2 screenPoint, unsigned n) {
  engine::GameObject* parent = gameObject()->parent();
  engine::RectTransform* rt = gameObject()->rectTransform();
  if (!parent || !rt) return;
  const float* shift = kStagger[n % std::size(kStagger)];
  rt->SetAnchoredPosition(engine::ui::ScreenToLocal(parent, screenPoint) + engine::vec2{shift[0], shift[1]});
}

void HPHUDRender::BindWidgets(Widgets& w) {
  w("goAnimation", goAnimation);
  w("txt_Num", txt_Num);
}

}  // namespace holdout
