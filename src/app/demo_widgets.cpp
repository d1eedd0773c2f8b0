/*
 * Implements two UI components that scenes set up from json: one counts "Count" messages, the
 * other moves its rectangle with the pointer. Both find the Text they write to at the moment of
 * use, so a missing one costs only the display, while the log line is still written.
 */
#include "app/demo_widgets.h"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/ui/ui.h"

namespace holdout {

void DemoCounter::Configure(const nlohmann::json& settings) {
  format = engine::json::String(settings, "format", format);
}

// Returns false for any other method and leaves the count alone.
bool DemoCounter::OnMessage(std::string_view method, std::string_view text) {
  (void)text;
  if (method != "Count") return false;
  ++count;
  std::string shown = format;
  // Replaces the first "{n}" only, three characters long: "Clicked {n}" at count 4 shows "Clicked
  // 4". A format without it is shown unchanged.
  if (const size_t at = shown.find("{n}"); at != std::string::npos) shown.replace(at, 3, std::to_string(count));
  if (auto* t = gameObject()->GetComponent<engine::ui::Text>()) t->SetText(shown);
  engine::Log::Info("demo: " + gameObject()->name() + " counted " + std::to_string(count));
  return true;
}

void DemoDraggable::Configure(const nlohmann::json& settings) {
  label = engine::json::String(settings, "label", label);
}

void DemoDraggable::OnBeginDrag(engine::ui::PointerEventData& e) {
  (void)e;
  engine::Log::Info("demo: drag " + gameObject()->name() + " begins");
}

void DemoDraggable::OnDrag(engine::ui::PointerEventData& e) {
  engine::RectTransform* rect = gameObject()->rectTransform();
  const engine::ui::Canvas* canvas = engine::ui::CanvasOf(gameObject());
  if (!rect || !canvas) return;
  // The pointer's movement is divided by the canvas scale to keep the rectangle under it: at scale
  // 2 a delta of 10 moves the anchor by 5. A ratio of zero or less counts as 1, which avoids
  // dividing by zero.
  const float scale = canvas->scaleRatio() > 0 ? canvas->scaleRatio() : 1.f;
  rect->SetAnchoredPosition(rect->anchoredPosition + e.delta / scale);
}

void DemoDraggable::OnEndDrag(engine::ui::PointerEventData& e) {
  (void)e;
  ShowPosition();
}

void DemoDraggable::ShowPosition() {
  const engine::RectTransform* rect = gameObject()->rectTransform();
  if (!rect) return;
  char where[64];
  // Rounds to the nearest whole number, halves away from zero: 12.5 prints as 13 and -12.5 as -13.
  std::snprintf(where, sizeof where, "(%d, %d)", static_cast<int>(std::lround(rect->anchoredPosition.x)),
                static_cast<int>(std::lround(rect->anchoredPosition.y)));
  engine::Log::Info("demo: " + gameObject()->name() + " dropped at " + where);
  if (label.empty()) return;
  if (engine::GameObject* target = gameObject()->world().Find(label))
    if (auto* t = target->GetComponent<engine::ui::Text>()) t->SetText(gameObject()->name() + " at " + where);
}

void RegisterDemoComponents() {
  engine::ComponentRegistry::Register<DemoCounter>("DemoCounter");
  engine::ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
}

}  // namespace holdout
