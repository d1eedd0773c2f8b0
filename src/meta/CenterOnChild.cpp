/*
 * Glides the scroll content sideways a little each frame until the chosen card's stored snap
 * position is reached. Refrish finds the content and fills the position table, so it has to
 * succeed before a search or a glide can do anything useful. A drag cancels the running glide, and
 * letting go picks a new target from wherever the content was left.
 */
#include "meta/CenterOnChild.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"

namespace holdout {

namespace ui = engine::ui;

void CenterOnChild::Configure(const nlohmann::json& settings) {
  centerSpeed = engine::json::Float(settings, "centerSpeed", centerSpeed);
}

void CenterOnChild::Start() { Refrish(); }

void CenterOnChild::Refrish() {
  // Emptied before the checks, so a failed setup leaves no stale positions and FindClosestPos
  // falls back to 0.
  _childrenPos.clear();
  _scrollView = gameObject()->GetComponent<ui::ScrollRect>();
  if (!_scrollView) {
    engine::Log::Error("CenterOnChild on \"" + gameObject()->path() + "\": no ScrollRect on this object");
    return;
  }
  ui::ScrollRect* scroll = _scrollView.get();
  _container = scroll->content;
  engine::GameObject* content = _container.get();
  ui::GridLayoutGroup* grid = content ? content->GetComponent<ui::GridLayoutGroup>() : nullptr;
  if (!grid) {
    engine::Log::Error("CenterOnChild on \"" + gameObject()->path() +
                       "\": the ScrollRect's content has no GridLayoutGroup");
    return;
  }
  // The snapping alone brings the list back: no elastic ends, and no coasting after a
  // release that would pull against the glide.
  scroll->movementType = ui::ScrollRect::MovementType::Unrestricted;
  scroll->inertia = false;
  scroll->StopMovement();

  ui::NodeFrame frame;
  const float width = ui::FrameOf(gameObject(), &frame) ? frame.local.width : 0.f;
  const float step = grid->cellSize.x + grid->spacing.x;
  const int count = cardCount_ ? std::max(0, cardCount_()) : 0;
  // The first position is stored even for a count of 0. With a view 600 wide, cells of 200,
  // spacing 20 and three cards, the table holds 300, 80 and -140.
  _childrenPos.push_back(width / 2.f);
  for (int k = 1; k < count; ++k) _childrenPos.push_back(width / 2.f - static_cast<float>(k) * step);
}

float CenterOnChild::FindClosestPos(float currentPos) {
  int best = 0;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < _childrenPos.size(); ++i) {
    const float d = std::abs(_childrenPos[i] - currentPos);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  NowIndex = best;
  // Listeners run before the caller stores the new target, so a CenterTo made inside a handler is
  // overwritten by GoBack or OnEndDrag.
  onCenter_.Invoke();
  return _childrenPos.empty() ? 0.f : _childrenPos[static_cast<size_t>(best)];
}

void CenterOnChild::GoBack(float x) { CenterTo(FindClosestPos(x)); }

void CenterOnChild::CenterTo(float targetPos) {
  _targetPos = targetPos;
  _centering = true;
}

float CenterOnChild::ContentX() const {
  engine::GameObject* content = _container.get();
  return content ? ui::LocalPosition(content).x : 0.f;
}

void CenterOnChild::Update() {
  if (!_centering) return;
  engine::GameObject* content = _container.get();
  if (!content) {
    _centering = false;
    return;
  }
  const float dt = static_cast<float>(gameObject()->world().deltaTime());
  // At speed 9 a 1/60 s frame covers 0.15 of the remaining distance. A 0.2 s frame would give 1.8
  // and overshoot; the clamp makes it land exactly.
  const float t = std::clamp(centerSpeed * dt, 0.f, 1.f);
  engine::vec2 pos = ui::LocalPosition(content);
  pos.x += (_targetPos - pos.x) * t;
  ui::SetLocalPosition(content, pos);
  // Each step covers only a fraction of the gap, so a small tolerance ends the glide.
  if (std::abs(pos.x - _targetPos) < 0.01f) _centering = false;
}

void CenterOnChild::OnDrag(ui::PointerEventData&) { _centering = false; }

void CenterOnChild::OnEndDrag(ui::PointerEventData&) {
  _centering = true;
  _targetPos = FindClosestPos(ContentX());
}

}  // namespace holdout
