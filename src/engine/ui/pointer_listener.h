#pragma once
// The pointer-event listener: one replaceable handler per event kind (click,
// press, release, begin drag, drag, end drag) on a UI object. Get(object) adds the
// listener on first use and returns the same one afterwards. A kind whose handler
// is empty is not taken, so the event goes on to the object's parents (a list row
// with only a click handler still lets its scroll view be dragged). The listener
// lives with its object; handlers run inside event delivery.
#include <functional>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace engine::ui {

class PointerListener final : public Component,
                              public IPointerClickHandler,
                              public IPointerDownHandler,
                              public IPointerUpHandler,
                              public IBeginDragHandler,
                              public IDragHandler,
                              public IEndDragHandler {
 public:
  using Handler = std::function<void(PointerEventData&)>;
  Handler onClick, onDown, onUp, onBeginDrag, onDrag, onEndDrag;

  // nullptr only for a null object.
  static PointerListener* Get(GameObject* obj);

  bool Accepts(PointerEventKind kind) const override;
  void OnPointerClick(PointerEventData& e) override { Run(onClick, e); }
  void OnPointerDown(PointerEventData& e) override { Run(onDown, e); }
  void OnPointerUp(PointerEventData& e) override { Run(onUp, e); }
  void OnBeginDrag(PointerEventData& e) override { Run(onBeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Run(onDrag, e); }
  void OnEndDrag(PointerEventData& e) override { Run(onEndDrag, e); }

 private:
  // A handler may replace itself while it runs; run a copy.
  static void Run(const Handler& h, PointerEventData& e) {
    if (!h) return;
    Handler copy = h;
    copy(e);
  }
};

}  // namespace engine::ui
