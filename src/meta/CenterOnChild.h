#pragma once
// The snap-to-centre list: sits on a horizontal scroll view whose content carries a
// grid layout, and after a drag glides the content so that the nearest card stands at
// the snap point, records that card (NowIndex) and fires onCenter as the glide starts.
//
// Snap positions are local x values of the content: W/2 - k * (cell + spacing) for card
// k, W the scroll view's width, so the content must be laid out for it (anchored and
// pivoted at the view's left edge, the grid's left padding minus half a cell: then card
// k's centre is at x + k * (cell + spacing)). They are computed when the component first
// starts and on every Refrish, for the number of cards its count source reports (the
// armory's card holders), and do not follow later changes by themselves.
//
// Template settings: centerSpeed (default 9).
#include <functional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"

namespace holdout {

class CenterOnChild final : public engine::Component,
                            public engine::ui::IDragHandler,
                            public engine::ui::IEndDragHandler {
 public:
  using OnCenterHandler = std::function<void()>;

  float centerSpeed = 9.f;
  int NowIndex = 0;
  std::vector<float> _childrenPos;

  // Where the number of cards comes from; none counts 0 (one position, W/2).
  void SetCardCount(std::function<int()> count) { cardCount_ = std::move(count); }

  void Refrish();
  // The nearest snap position (ties: the lower index); sets NowIndex and fires onCenter
  // before returning. 0 and index 0 when there are no positions.
  float FindClosestPos(float currentPos);
  // Glides toward the snap position nearest to x.
  void GoBack(float x);
  // Glides toward a local x already chosen (a FindClosestPos result).
  void CenterTo(float targetPos);
  bool centering() const { return _centering; }
  float targetPos() const { return _targetPos; }
  // The content's local x (its pivot relative to the scroll view's pivot).
  float ContentX() const;

  int AddOnCenter(OnCenterHandler handler) { return onCenter_.AddListener(std::move(handler)); }
  void RemoveOnCenter(int id) { onCenter_.RemoveListener(id); }
  size_t onCenterCount() const { return onCenter_.listenerCount(); }

  void Configure(const nlohmann::json& settings) override;
  void Start() override;
  void Update() override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

 private:
  engine::Ref<engine::ui::ScrollRect> _scrollView;
  engine::ObjectRef _container;
  float _targetPos = 0.f;
  bool _centering = false;
  std::function<int()> cardCount_;
  engine::ui::Callbacks<> onCenter_;
};

}  // namespace holdout
