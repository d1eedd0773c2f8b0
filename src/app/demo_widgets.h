#pragma once
// Two small UI behaviours for the demo mode and the automation fixture scene: a
// text that counts the messages a button sends it, and a rectangle the pointer can
// drag. Registered by type name ("DemoCounter", "DemoDraggable"); they live on
// their objects like any component and log what they do, so scripts can check.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace holdout {

// On a Text object: the message "Count" adds one and shows `format` with "{n}"
// replaced by the count. {"format": "Clicked {n}"}
class DemoCounter final : public engine::Component {
 public:
  std::string format = "Clicked {n}";
  int count = 0;
  void Configure(const nlohmann::json& settings) override;
  bool OnMessage(std::string_view method, std::string_view text) override;
};

// On a UI object with a ray-cast graphic: follows drags. Optionally writes where it
// ended into the Text of the object named `label`. {"label": "txt_Knob"}
class DemoDraggable final : public engine::Component,
                            public engine::ui::IBeginDragHandler,
                            public engine::ui::IDragHandler,
                            public engine::ui::IEndDragHandler {
 public:
  std::string label;
  void Configure(const nlohmann::json& settings) override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

 private:
  void ShowPosition();
};

void RegisterDemoComponents();

}  // namespace holdout
