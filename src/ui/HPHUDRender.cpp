#include "ui/HPHUDRender.h"

#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "ui/ViewPattern.h"

namespace holdout {

HPHUDRender* HPHUDRender::Get() {
  return InstantiateView<HPHUDRender>("UI/Render/HPHUDRender", UiRootObject(), "HPHUDRender");
}

void HPHUDRender::Init(float dmg, bool isHeadShot) {
  if (engine::ui::Text* t = txt_Num.get()) {
    t->SetText(std::to_string(static_cast<long long>(std::ceil(dmg))));
    t->SetColor(isHeadShot ? engine::vec4{1.f, 0.f, 0.f, 1.f} : engine::vec4{1.f, 1.f, 1.f, 1.f});
  }
  if (engine::Animation* a = goAnimation.get()) a->Play("ani_Hit");
  engine::Destroy(gameObject(), kLifeSeconds);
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
